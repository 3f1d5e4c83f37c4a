# A content stream (an annotation's appearance) read for whether it shows anything.
orb_fuzz(verify_content_stream_fuzz
         SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_content_stream_fuzz.cpp LIBS verify)
