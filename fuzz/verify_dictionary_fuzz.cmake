# The signature dictionary readers (both), the XML queries and the seal's BER value over
# arbitrary dictionary text.
orb_fuzz(verify_dictionary_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/verify_dictionary_fuzz.cpp
         LIBS verify)
