#include "verify/text_convert.h"

#include <cstdint>
#include <cstring>

#include "platform/winapi/text_encoding.h"

std::string Utf16ToUtf8(std::u16string_view text) {
  return unicode::Utf16ToUtf8(text);
}

namespace {

// The character of UTF-8 text at `text[i]`, moving `i` past it; a malformed sequence (a stray or
// missing continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut short) is
// U+FFFD for its first byte alone. `i` must be below `text.size()`.
char32_t NextUtf8CodePoint(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<std::uint8_t>(text[i]);
  const std::size_t extra = b0 < 0x80             ? 0
                            : (b0 & 0xE0) == 0xC0 ? 1
                            : (b0 & 0xF0) == 0xE0 ? 2
                            : (b0 & 0xF8) == 0xF0 ? 3
                                                  : 4;
  bool ok = extra < 4 && i + extra < text.size();
  char32_t c = extra == 0 ? b0 : (b0 & (0x3F >> extra));
  for (std::size_t k = 1; ok && k <= extra; ++k) {
    const auto b = static_cast<std::uint8_t>(text[i + k]);
    ok = (b & 0xC0) == 0x80;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return unicode::kReplacementCharacter;
  }
  i += extra + 1;
  return c;
}

// Where UTF-8 text first holds a malformed sequence, or its size.
std::size_t FirstMalformed(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Plain ASCII, the bulk of most texts, a word at a time.
    while (i + 8 <= text.size()) {
      std::uint64_t word = 0;
      std::memcpy(&word, text.data() + i, 8);
      if (word & 0x8080808080808080u) break;
      i += 8;
    }
    if (i >= text.size()) break;
    const std::size_t at = i;
    if (static_cast<std::uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const bool replaced = NextUtf8CodePoint(text, i) == unicode::kReplacementCharacter;
    // U+FFFD written out (EF BF BD) is well-formed; a malformed byte moves on by one.
    if (replaced && i == at + 1) return at;
  }
  return text.size();
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) unicode::AppendUtf16(out, NextUtf8CodePoint(text, i));
  return out;
}

void MakeWellFormedUtf8(std::vector<std::uint8_t>& text) {
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  const std::size_t first = FirstMalformed(view);
  if (first == view.size()) return;
  std::vector<std::uint8_t> out(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(first));
  out.reserve(text.size() + text.size() / 2);
  for (std::size_t i = first; i < view.size();)
    unicode::AppendUtf8(out, NextUtf8CodePoint(view, i));
  text = std::move(out);
}

namespace {

// PDFDocEncoding where it is not Latin-1: codes 18 to 1F and 7F to A0, and AD; 0 where a code has
// no character.
constexpr char16_t kPdfDocLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kPdfDocHigh[34] = {
    0,      0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152,
    0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC};

char16_t PdfDocCharacter(std::uint8_t b) {
  char16_t c = b;
  if (b >= 0x18 && b <= 0x1F) c = kPdfDocLow[b - 0x18];
  if (b >= 0x7F && b <= 0xA0) c = kPdfDocHigh[b - 0x7F];
  if (b == 0xAD) c = 0;
  return c == 0 && b != 0 ? static_cast<char16_t>(unicode::kReplacementCharacter) : c;
}

}  // namespace

std::u16string PdfTextStringToUtf16(std::string_view bytes) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  std::u16string out;
  if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>((byte(i) << 8) | byte(i + 1)));
    }
    // A language mark: ESC, a language code (and maybe a country code), ESC. An ESC that no
    // other closes is kept, so no text after it is lost.
    std::u16string text;
    text.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
      if (units[i] == 0x001B) {
        const std::size_t close = units.find(u'\x1B', i + 1);
        if (close != std::u16string::npos) {
          i = close;
          continue;
        }
      }
      text.push_back(units[i]);
    }
    units = std::move(text);
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size();)
      unicode::AppendUtf16(out, unicode::NextCodePoint(units, i));
    return out;
  }
  if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    return Utf8ToUtf16(bytes.substr(3));
  }
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) out.push_back(PdfDocCharacter(byte(i)));
  return out;
}

std::u16string BytesToChars(std::string_view bytes) {
  return unicode::Latin1ToUtf16(bytes);
}

std::u16string UpperAscii(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return out;
}

namespace {

template <typename Char>
std::basic_string<Char> replaceAll(std::basic_string_view<Char> text,
                                   std::basic_string_view<Char> from,
                                   std::basic_string_view<Char> to) {
  std::basic_string<Char> out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t pos = text.find(from); pos != std::basic_string_view<Char>::npos;
       pos = text.find(from, done)) {
    out.append(text.substr(done, pos - done));
    out.append(to);
    done = pos + from.size();
  }
  out.append(text.substr(done));
  return out;
}

}  // namespace

std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to) {
  return replaceAll(text, from, to);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return replaceAll(text, from, to);
}
