#include "platform/crypto/crypt_string.h"

namespace crypto {

namespace {

int Base64Value(char32_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<int>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0') + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

template <typename Char>
std::optional<std::vector<std::uint8_t>> Decode(std::basic_string_view<Char> text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  int count = 0;
  int padding = 0;
  for (Char ch : text) {
    const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(ch));
    if (c == '\r' || c == '\n' || c == '\t' || c == ' ') continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int value = Base64Value(c);
    if (value < 0 || padding > 0) return std::nullopt;  // nothing but padding after padding
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (++count == 4) {
      out.push_back(static_cast<std::uint8_t>(bits >> 16));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      out.push_back(static_cast<std::uint8_t>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (padding > 2 || count == 1) return std::nullopt;
  if (count == 2) {
    out.push_back(static_cast<std::uint8_t>(bits >> 4));
  } else if (count == 3) {
    out.push_back(static_cast<std::uint8_t>(bits >> 10));
    out.push_back(static_cast<std::uint8_t>(bits >> 2));
  } else if (padding > 0) {
    return std::nullopt;  // padding after a whole group
  }
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> CryptStringToBinaryBase64(std::u16string_view text) {
  return Decode(text);
}

std::optional<std::vector<std::uint8_t>> CryptStringToBinaryBase64(std::string_view text) {
  return Decode(text);
}

}  // namespace crypto
