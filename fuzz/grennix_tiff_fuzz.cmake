# The TIFF signing component's readers over arbitrary bytes: the TIFF structure, the signature
# records of every page, the embedded PDF and the seal check.
orb_fuzz(grennix_tiff_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/grennix_tiff_fuzz.cpp
         LIBS grennix_format)
