# The key-file readers over arbitrary file contents: PEM and KEY decoding, the PKCS #8 check and
# wrapper, the PKCS #12 recognition and import (with its bound on key-derivation work), and a
# Crypto++ decryption with whatever key the bytes give.
orb_fuzz(keys_keyfile_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/keys_keyfile_fuzz.cpp
         LIBS verify dokmora_strings)
