# Two documents drawn by poppler and compared page by page, with an ink area of any value.
orb_fuzz(verify_drawn_pages_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_drawn_pages_fuzz.cpp
         LIBS verify)
