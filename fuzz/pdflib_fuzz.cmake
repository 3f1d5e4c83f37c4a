# The PDF library over arbitrary documents: load from memory, enumerate the form fields and
# ask everything about each (type, page, title, value with the signature-dictionary text,
# content-signing data, bounds in both origins, page rotation and size, the object numbers of
# its lineage) and whether the walk over the fields stopped at a limit.
# It links the library built with a small limit on inflated streams (pdflib_fuzz_core).
orb_fuzz(pdflib_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/pdflib_fuzz.cpp LIBS pdflib_fuzz_core)
