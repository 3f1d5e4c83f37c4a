# A PDF file read as its revisions: the cross-reference chain, objects and object streams as each
# revision left them, the earlier revisions' signatures and the check of each update.
orb_fuzz(verify_pdf_revisions_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_pdf_revisions_fuzz.cpp
         LIBS verify)
