# orb_embed_text(<target> <file> <symbol>)
# Compiles the bytes of <file> into <target> as `extern const char <symbol>[]` (NUL-terminated)
# and `extern const std::size_t <symbol>Size`. Used for the string tables, which are kept as
# plain text files under res/ and parsed once at start-up.
function(orb_embed_text target file symbol)
  get_filename_component(abs ${file} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
  file(READ ${abs} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT
"// Generated from ${file}; do not edit.
#include <cstddef>
extern const char ${symbol}[];
extern const std::size_t ${symbol}Size;
const char ${symbol}[] = {${bytes}'\\0'};
const std::size_t ${symbol}Size = ${size};
")
  target_sources(${target} PRIVATE ${out})
endfunction()
