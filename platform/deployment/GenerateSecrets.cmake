cmake_minimum_required(VERSION 3.25)
# Turns a deployment secrets file into C++ source. Each value is stored combined with a one-byte
# mask, so the plain bytes never stand in the binary; the code rebuilds them when they are needed.
# Expected sizes are checked here, so a wrong file fails the configure step, not a user's document.
#
# In: SECRETS_FILE, OUTPUT, IS_DEVELOPMENT (ON/OFF).

set(expected_sizes "sign_data_key=56" "seal_key=32" "seal_counter=16"
    "seal_placeholder_md5=32" "seal_placeholder_sha512=128" "standard_method_key=56"
    "filter_blowfish_key=55" "tiff_seal_key=32")

file(STRINGS ${SECRETS_FILE} lines)
set(found "")
set(body "")
set(index 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*(#.*)?$")
    continue()
  endif()
  if(NOT line MATCHES "^[ \t]*([a-z0-9_]+)[ \t]*=[ \t]*([0-9a-fA-F]+)[ \t]*$")
    message(FATAL_ERROR "${SECRETS_FILE}: cannot read line '${line}'")
  endif()
  set(name ${CMAKE_MATCH_1})
  string(TOLOWER "${CMAKE_MATCH_2}" hex)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  math(EXPR odd "${hexlen} % 2")
  if(odd)
    message(FATAL_ERROR "${SECRETS_FILE}: ${name} has an odd number of hex digits")
  endif()
  foreach(pair IN LISTS expected_sizes)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 ename)
    list(GET pair 1 esize)
    if(ename STREQUAL name AND NOT esize EQUAL size)
      message(FATAL_ERROR "${SECRETS_FILE}: ${name} must be ${esize} bytes, not ${size}")
    endif()
  endforeach()
  # Mask byte: varies per entry, never 0.
  math(EXPR mask "(0x5B + ${index} * 0x3D) % 255 + 1")
  set(masked "")
  string(REGEX MATCHALL ".." octets "${hex}")
  foreach(octet IN LISTS octets)
    math(EXPR v "0x${octet} ^ ${mask}" OUTPUT_FORMAT HEXADECIMAL)
    string(APPEND masked "${v},")
  endforeach()
  string(APPEND body "const std::uint8_t k_${name}[] = {${masked}};\n")
  string(APPEND body "StoredSecret Stored_${name}() { return {k_${name}, sizeof k_${name}, ${mask}}; }\n")
  list(APPEND found ${name})
  math(EXPR index "${index} + 1")
endforeach()

foreach(pair IN LISTS expected_sizes)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 ename)
  if(NOT ename IN_LIST found)
    message(FATAL_ERROR "${SECRETS_FILE}: ${ename} is missing")
  endif()
endforeach()

if(IS_DEVELOPMENT)
  set(dev true)
else()
  set(dev false)
endif()

file(WRITE ${OUTPUT}.tmp "// Generated from the deployment secrets file; do not edit, do not commit.
#include \"platform/deployment/stored_secret.h\"
namespace deployment::generated {
namespace {
${body}}
bool IsDevelopmentSet() { return ${dev}; }
StoredSecret SignDataKey() { return Stored_sign_data_key(); }
StoredSecret SealKey() { return Stored_seal_key(); }
StoredSecret SealCounter() { return Stored_seal_counter(); }
StoredSecret SealPlaceholderMd5() { return Stored_seal_placeholder_md5(); }
StoredSecret SealPlaceholderSha512() { return Stored_seal_placeholder_sha512(); }
StoredSecret StandardMethodKey() { return Stored_standard_method_key(); }
StoredSecret FilterBlowfishKey() { return Stored_filter_blowfish_key(); }
StoredSecret TiffSealKey() { return Stored_tiff_seal_key(); }
}  // namespace deployment::generated
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
