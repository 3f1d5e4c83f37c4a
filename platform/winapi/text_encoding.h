#pragma once
// Unicode conversions that every layer shares: code points to UTF-8 and UTF-16, UTF-16 text to
// UTF-8, and single-byte text widened to UTF-16. Header only and C++17, so the PDF library (built
// as C++17 for qpdf's headers) uses the same code as the C++20 layers.
//
// Decoding UTF-8 is deliberately not here: the readers that decode it differ in how they answer
// malformed input, and each keeps its own rule.

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Appends `c` (at most U+10FFFF) as UTF-8 to `out`, a std::string or any other container of
// byte-sized elements (so secrets can go straight into wiped storage).
template <typename Bytes>
void AppendUtf8(Bytes& out, char32_t c) {
  using Byte = typename Bytes::value_type;
  if (c < 0x80) {
    out.push_back(static_cast<Byte>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<Byte>(0xC0 | (c >> 6)));
    out.push_back(static_cast<Byte>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<Byte>(0xE0 | (c >> 12)));
    out.push_back(static_cast<Byte>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<Byte>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<Byte>(0xF0 | (c >> 18)));
    out.push_back(static_cast<Byte>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<Byte>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<Byte>(0x80 | (c & 0x3F)));
  }
}

// Appends `c` as UTF-16: one unit below U+10000 (a surrogate value passes through as it is),
// else a surrogate pair.
inline void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The character at `text[i]`, moving `i` past it: a surrogate pair gives its supplementary
// code point, an unpaired surrogate U+FFFD. `i` must be below `text.size()`.
inline char32_t NextCodePoint(std::u16string_view text, std::size_t& i) {
  const char32_t c = text[i++];
  const bool high = c >= 0xD800 && c <= 0xDBFF;
  if (high && i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
    return 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  }
  if (c >= 0xD800 && c <= 0xDFFF) return kReplacementCharacter;
  return c;
}

// UTF-8 of UTF-16 text; an unpaired surrogate becomes U+FFFD.
inline std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) AppendUtf8(out, NextCodePoint(text, i));
  return out;
}

// Each byte as the character with its number, U+0000 to U+00FF (ISO 8859-1).
inline std::u16string Latin1ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char b : bytes) out.push_back(static_cast<unsigned char>(b));
  return out;
}

}  // namespace unicode
