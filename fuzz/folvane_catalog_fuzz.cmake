# The PDF signing component's reader over arbitrary documents: the catalog entry, every
# signature's block, SIGNATURE_INFO and place (docs/folvane-pdf-format.md).
#
# The reader is compiled into the target with a document budget of 1 MiB of blocks and 64 KiB
# of texts (the programs' is 256 MiB and 16 MiB): the budget's end is then reached within a
# few signatures of a seed like shared-block.pdf (two hundred signatures naming one block of
# 64 KiB), so every run takes milliseconds and still crosses it. The document code under it is
# the PDF library's fuzz build (pdflib_fuzz_core, a small limit on inflated streams).
orb_fuzz(folvane_catalog_fuzz
         SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/folvane_catalog_fuzz.cpp
                 ${CMAKE_SOURCE_DIR}/platform/pdflib/component_signatures.cpp
         LIBS pdflib_fuzz_core)
target_compile_definitions(folvane_catalog_fuzz PRIVATE
  "PDFLIB_COMPONENT_SIGN_DATA_TOTAL=(std::size_t{1} << 20)"
  "PDFLIB_COMPONENT_INFO_TOTAL=(std::size_t{64} << 10)")
# qpdf's headers need C++17 under clang (see platform/pdflib).
set_target_properties(folvane_catalog_fuzz PROPERTIES CXX_STANDARD 17)
