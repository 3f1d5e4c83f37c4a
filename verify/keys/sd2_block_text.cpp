/*
 * Picks values out of an SD2Block and converts them to bytes, UTF-16 text or numbers. A caller
 * cuts the block at its zero byte with Sd2BlockText, looks up elements in that text with
 * FindSd2Element and passes each value to the converter it needs. The text and the values are
 * views into the block's own bytes, so the block must outlive them; the converters return copies.
 */
#include "verify/keys/sd2_block_text.h"

#include <algorithm>

#include "platform/crypto/crypt_string.h"
#include "verify/text_convert.h"

namespace {

char LowerAscii(char c) {
  // Only A to Z change, whatever the locale; bytes from 0x80 up pass through, even where char is
  // signed.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

std::size_t FindNoCase(std::string_view text, std::string_view pattern, std::size_t from) {
  // Guards the iterator arithmetic below, which is undefined for a start beyond the end.
  if (from > text.size()) return std::string_view::npos;
  const auto found =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), pattern.begin(),
                  pattern.end(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
  return found == text.end() ? std::string_view::npos
                             : static_cast<std::size_t>(found - text.begin());
}

// Windows-1252 bytes 0x80-0x9F; undefined ones stand for the C1 control of the same value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string_view Sd2BlockText(std::span<const std::uint8_t> block) {
  const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
  return {reinterpret_cast<const char*>(block.data()),
          static_cast<std::size_t>(end - block.begin())};
}

Sd2Element FindSd2Element(std::string_view text, std::string_view name) {
  Sd2Element element;
  const std::string open = "<" + std::string(name) + ">";
  const std::string close = "</" + std::string(name) + ">";
  const std::size_t start = FindNoCase(text, open, 0);
  if (start == std::string_view::npos) return element;
  element.opened = true;
  const std::size_t valueStart = start + open.size();
  const std::size_t end = FindNoCase(text, close, valueStart);
  // Returning with `opened` set lets a caller tell a cut-off element from a missing one.
  if (end == std::string_view::npos) return element;
  element.closed = true;
  element.value = text.substr(valueStart, end - valueStart);
  return element;
}

std::string WithoutEscapedLineBreaks(std::string_view text) {
  return ReplaceAll(text, "&#xD;\n", "");
}

std::u16string WithoutEscapedLineBreaks(std::u16string_view text) {
  return ReplaceAll(text, u"&#xD;\n", u"");
}

std::optional<std::vector<std::uint8_t>> DecodeSd2Base64(std::string_view value) {
  // The escapes go first, since & # and ; are no Base64 characters: QUJD, an escaped break and
  // REVG join to QUJDREVG, which decodes to ABCDEF.
  const std::string text = WithoutEscapedLineBreaks(value);
  return crypto::CryptStringToBinaryBase64(std::string_view(text));
}

std::u16string AnsiToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Without this step a signed char would widen with its sign, turning 0xE9 into 0xFFE9 instead
    // of 0x00E9.
    const auto c = static_cast<unsigned char>(ch);
    out.push_back(c >= 0x80 && c <= 0x9F ? kCp1252High[c - 0x80] : static_cast<char16_t>(c));
  }
  return out;
}

std::uint32_t ParseCUnsigned32(std::string_view text) {
  std::size_t i = 0;
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  unsigned base = 10;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
  };
  if (i < text.size() && text[i] == '0') {
    if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        digit(text[i + 2]) < 16) {
      base = 16;
      i += 2;
    } else {
      // The leading 0 stays to be read as an octal digit, so "0" gives 0. "08" also gives 0, as
      // reading stops at the 8, and so does "0x" without a hexadecimal digit after it.
      base = 8;
    }
  }
  std::uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    const int d = digit(text[i]);
    if (d >= static_cast<int>(base)) break;
    value = value * base + static_cast<unsigned>(d);
    // Clamping at each step keeps the 64-bit value from overflowing, however many digits follow.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  // Tested before the sign: "-1" gives 0xFFFFFFFF by negation, while an overflowing number gives
  // it with or without a minus.
  if (overflow) return 0xFFFFFFFFu;
  const auto result = static_cast<std::uint32_t>(value);
  return negative ? static_cast<std::uint32_t>(0u - result) : result;
}
