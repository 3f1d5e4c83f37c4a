#include "verify/dictionary_value.h"

#include <limits>

namespace {

constexpr char16_t kBomHigh = 0x00FE;
constexpr char16_t kBomLow = 0x00FF;

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

}  // namespace

bool FindDictionaryValue(std::u16string_view text, std::u16string_view key, char16_t open,
                         char16_t close, std::u16string& out) {
  if (key.empty()) return false;
  const std::size_t keyPos = text.find(key);
  if (keyPos == std::u16string_view::npos) return false;
  const std::size_t afterKey = keyPos + key.size();

  std::size_t openPos = std::u16string_view::npos;
  if (afterKey < text.size() && text[afterKey] == open) {
    openPos = afterKey;
  } else if (afterKey + 1 < text.size() && text[afterKey + 1] == open) {
    openPos = afterKey + 1;
  }
  if (openPos == std::u16string_view::npos) return false;

  const std::size_t valueStart = openPos + 1;
  std::size_t closePos = text.find(close, afterKey);
  // A close delimiter standing between the key and the open delimiter (only possible when the
  // open one is the second character) cannot end the value: search on after the open one.
  if (closePos != std::u16string_view::npos && closePos < valueStart) {
    closePos = text.find(close, valueStart);
  }
  if (closePos == std::u16string_view::npos) {
    out.clear();
    return false;
  }
  const std::u16string_view value = text.substr(valueStart, closePos - valueStart);

  if (open == u'(' && close == u')' && value.size() >= 2 && value[0] == kBomHigh &&
      value[1] == kBomLow) {
    const std::u16string_view bytes = value.substr(2);
    out.clear();
    if (bytes.size() % 2 != 0) return true;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      out.push_back(static_cast<char16_t>(((bytes[i] & 0xFF) << 8) | (bytes[i + 1] & 0xFF)));
    }
    return true;
  }
  if (value == u"FFFE") {
    out.clear();
  } else {
    out.assign(value);
  }
  return true;
}

std::int32_t LeadingInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i++] - u'0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

bool ExtractDictionaryCertificate(std::u16string_view text, std::u16string& out,
                                  std::int32_t& count) {
  if (count <= 0) return false;
  out.clear();
  static constexpr std::u16string_view kCertKey = u"/Cert ";
  const std::size_t keyPos = text.find(kCertKey);
  if (keyPos == std::u16string_view::npos) return false;
  // The certificate's characters start after the key and its opening delimiter.
  const std::size_t start = keyPos + kCertKey.size() + 1;
  const std::size_t wanted = count > 2 ? static_cast<std::size_t>(count) - 2 : 0;
  const std::size_t available = start < text.size() ? text.size() - start : 0;
  const std::size_t copied = wanted < available ? wanted : available;
  if (copied > 0) out.assign(text.substr(start, copied));
  count = static_cast<std::int32_t>(copied);
  return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}
