# The SD2Block reader over arbitrary text, with a stand-in pad library whose answers (sizes,
# item lengths and bytes) come from the input too; and the pad library's own readers of its
# encrypted block and of the decrypted records.
orb_fuzz(keys_sd2block_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keys_sd2block_fuzz.cpp
         LIBS verify padlib_core dokmora_strings)
