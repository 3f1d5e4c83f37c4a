# HexTextToBytes over arbitrary UTF-16 text.
orb_fuzz(verify_hex_text_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_hex_text_fuzz.cpp
         LIBS verify)
