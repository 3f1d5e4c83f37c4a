#include "verify/shown_text.h"

namespace {

constexpr char16_t kEllipsis16[] = u"\u2026";
constexpr char kEllipsis8[] = "\xE2\x80\xA6";

bool IsHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool IsContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::u16string ShownText(std::u16string_view text) {
  // Characters, not code units: a pair of surrogates is one.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLowSurrogate(text[i]) && i > 0 && IsHighSurrogate(text[i - 1])) continue;
    if (++characters > kMostShownCharacters) {
      return std::u16string(text.substr(0, i)) + kEllipsis16;
    }
  }
  return std::u16string(text);
}

std::string ShownText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsContinuation(text[i])) continue;
    if (++characters > kMostShownCharacters) return std::string(text.substr(0, i)) + kEllipsis8;
  }
  return std::string(text);
}
