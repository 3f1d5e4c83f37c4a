# The shape check of byte ranges over a document file.
orb_fuzz(verify_range_shape_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_range_shape_fuzz.cpp
         LIBS verify)
