# CRawData::ParseBlob and LoadPoints over arbitrary blobs, in both record forms.
orb_fuzz(signdata_fuzz SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/signdata_fuzz.cpp LIBS signdata)
