// Input: UTF-16 text, two bytes per character (little-endian).

#include <cstddef>
#include <cstdint>
#include <string>

#include "verify/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  const std::vector<std::uint8_t> bytes = HexTextToBytes(text);
  // Never more bytes than characters: raw text gives one per character, hex one per two.
  if (bytes.size() > text.size()) __builtin_trap();
  return 0;
}
