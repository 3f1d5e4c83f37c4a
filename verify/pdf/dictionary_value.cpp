/*
 * Looks up values by key in the text of a PDF dictionary without parsing the dictionary as a
 * whole. Each lookup takes the first place where the key's characters occur. FindDictionaryValue
 * then cuts out the text between two given delimiters through LocateDictionaryValue and
 * DictionaryValueText, while ReadDictionaryString and ReadDictionaryStrings decode literal or
 * hexadecimal strings to bytes through ValueAfterKey and StringAt. A DictionaryTextIndex is
 * optional: built in one pass, it answers searches for closing delimiters by binary search instead
 * of a new scan. It must have been built from the same text that is passed along with it, since
 * the two share positions.
 */
#include "verify/pdf/dictionary_value.h"

#include <algorithm>
#include <limits>

namespace {

constexpr char16_t kBomHigh = 0x00FE;
constexpr char16_t kBomLow = 0x00FF;
constexpr char16_t kCloseDelimiters[4] = {u')', u'>', u']', u'\n'};

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

// Decides whether the character after a key already belongs to the value or is the gap before it.
bool OpensValue(char16_t c) {
  return c == u'(' || c == u'<' || c == u'[' || c == u'/';
}

// The ')' closing the '(' at `open`, reading the text itself (no index).
std::size_t ScanClosingParenthesis(std::u16string_view text, std::size_t open) {
  // Nested pairs count up and down: in (a(b)c) the depth goes 1, 2, 1, 0 and the result is 6. A
  // backslash hides the character after it, so \) closes nothing.
  std::size_t depth = 1;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    if (text[i] == u'\\') {
      ++i;
    } else if (text[i] == u'(') {
      ++depth;
    } else if (text[i] == u')' && --depth == 0) {
      return i;
    }
  }
  return std::u16string_view::npos;
}

// The bytes a literal string's characters stand for, its escapes read as PDF reads them.
std::u16string UnescapedLiteral(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'\r') {  // an end of line in a literal string reads as one line feed
      if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
      out.push_back(u'\n');
      continue;
    }
    // A backslash at the very end of the value escapes nothing and is dropped.
    if (c != u'\\' || i + 1 == value.size()) {
      if (c != u'\\') out.push_back(c);
      continue;
    }
    const char16_t e = value[++i];
    switch (e) {
      case u'n':
        out.push_back(u'\n');
        break;
      case u'r':
        out.push_back(u'\r');
        break;
      case u't':
        out.push_back(u'\t');
        break;
      case u'b':
        out.push_back(u'\b');
        break;
      case u'f':
        out.push_back(u'\f');
        break;
      case u'\r':  // a line continuation
        if (i + 1 < value.size() && value[i + 1] == u'\n') ++i;
        break;
      case u'\n':
        break;
      default:
        // Up to three octal digits make one byte: \053 is 5 * 8 + 3 = 43, a plus sign; \0053 is
        // byte 5 and then the character 3; \777 is 511, cut to 255 by the mask.
        if (e >= u'0' && e <= u'7') {
          int code = e - u'0';
          for (int digits = 1;
               digits < 3 && i + 1 < value.size() && value[i + 1] >= u'0' && value[i + 1] <= u'7';
               ++digits) {
            code = code * 8 + (value[++i] - u'0');
          }
          out.push_back(static_cast<char16_t>(code & 0xFF));
        } else {
          // Covers the escaped parentheses and backslash; before any other character the backslash
          // is ignored.
          out.push_back(e);
        }
    }
  }
  return out;
}

bool IsPdfWhiteSpace(char16_t c) {
  return c == 0 || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The bytes of the hexadecimal digits in `digits`; nothing when it holds anything but digits
// and white space.
std::optional<std::vector<std::uint8_t>> HexStringBytes(std::u16string_view digits) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(digits.size() / 2 + 1);
  int high = -1;
  for (char16_t c : digits) {
    if (IsPdfWhiteSpace(c)) continue;
    const int value = HexDigitValue(c);
    if (value < 0) return std::nullopt;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high * 16 + value));
      high = -1;
    }
  }
  // An odd last digit counts as if a 0 followed: 901FA gives 90 1F A0.
  if (high >= 0) bytes.push_back(static_cast<std::uint8_t>(high * 16));
  return bytes;
}

// One string value whose open delimiter stands at `at`: its bytes, and in `end` the position
// after its close delimiter.
std::optional<std::vector<std::uint8_t>> StringAt(std::u16string_view text, std::size_t at,
                                                  const DictionaryTextIndex* index,
                                                  std::size_t& end) {
  if (at >= text.size()) return std::nullopt;
  if (text[at] == u'<') {
    const std::size_t close = index ? index->Next(u'>', at + 1) : text.find(u'>', at + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    // `end` is set before the contents are checked, so callers may use it only when a value is
    // returned.
    end = close + 1;
    // A nested dictionary, which opens with two less-than signs, is refused here, since the second
    // one is no hexadecimal digit.
    return HexStringBytes(text.substr(at + 1, close - at - 1));
  }
  if (text[at] != u'(') return std::nullopt;
  const std::size_t close =
      index ? index->ClosingParenthesis(at) : ScanClosingParenthesis(text, at);
  if (close == std::u16string_view::npos) return std::nullopt;
  end = close + 1;
  const std::u16string characters = UnescapedLiteral(text.substr(at + 1, close - at - 1));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(characters.size());
  for (char16_t c : characters) {
    // The text carries one byte per character, so a larger one cannot belong to a byte string.
    if (c > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(c));
  }
  return bytes;
}

// Where the value of the first `key` in `text` starts: just after the key, or one character
// later where that character opens no value (the blank between them).
std::optional<std::size_t> ValueAfterKey(std::u16string_view text, std::u16string_view key) {
  if (key.empty()) return std::nullopt;
  const std::size_t keyPos = text.find(key);
  if (keyPos == std::u16string_view::npos) return std::nullopt;
  std::size_t at = keyPos + key.size();
  // At most one character is skipped. The result never exceeds text.size() but can equal it, so it
  // has to be tested before the text is read there.
  if (at < text.size() && !OpensValue(text[at])) ++at;
  return at;
}

}  // namespace

DictionaryTextIndex::DictionaryTextIndex(std::u16string_view text) : text_(text) {
  // One pass, with a backslash escaping the next character wherever it stands: for an
  // unescaped '(' the pass pairs it with the ')' that a scan of a literal string from there
  // would stop at. An escaped '(' that a key's value may still start with is resolved after
  // the pass: its scan stops where the parenthesis around it closes, or, outside any, at the
  // first ')' that closes nothing.
  std::vector<std::size_t> stack;                            // indices into opens_
  // In (a\(b)c) the escaped parenthesis at 3 lies in the pair opened at 0, which closes at 5, so
  // it gets 5 too, where a scan from 3 also stops. That close is not yet known when the escape is
  // met, hence the list. The enclosing index is stored plus one so that 0 can mean outside any
  // pair.
  std::vector<std::pair<std::size_t, std::size_t>> escaped;  // (index, enclosing index + 1)
  std::vector<std::uint32_t> stray;                          // ')' that close nothing
  // Positions are stored in 32 bits; stopping short of kNone keeps a real position from looking
  // like a missing close.
  const std::size_t n = std::min<std::size_t>(text.size(), kNone - 1);
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = text[i];
    for (int k = 0; k < 4; ++k) {
      if (c == kCloseDelimiters[k]) closes_[k].push_back(static_cast<std::uint32_t>(i));
    }
    if (c == u'\\' && i + 1 < n) {
      const char16_t next = text[++i];
      for (int k = 0; k < 4; ++k) {
        // Escaped delimiters are listed too, because Next has to find what a plain search for the
        // character finds.
        if (next == kCloseDelimiters[k]) closes_[k].push_back(static_cast<std::uint32_t>(i));
      }
      if (next == u'(') {
        escaped.emplace_back(opens_.size(), stack.empty() ? 0 : stack.back() + 1);
        // opens_ grows in text order, escaped entries included; the binary search in
        // ClosingParenthesis relies on that.
        opens_.push_back({static_cast<std::uint32_t>(i), kNone});
      }
    } else if (c == u'(') {
      stack.push_back(opens_.size());
      opens_.push_back({static_cast<std::uint32_t>(i), kNone});
    } else if (c == u')') {
      if (stack.empty()) {
        stray.push_back(static_cast<std::uint32_t>(i));
      } else {
        opens_[stack.back()].close = static_cast<std::uint32_t>(i);
        stack.pop_back();
      }
    }
  }
  for (const auto& [index, enclosing] : escaped) {
    if (enclosing > 0) {
      opens_[index].close = opens_[enclosing - 1].close;
    } else {
      auto after = std::upper_bound(stray.begin(), stray.end(), opens_[index].at);
      if (after != stray.end()) opens_[index].close = *after;
    }
  }
}

std::size_t DictionaryTextIndex::ClosingParenthesis(std::size_t open) const {
  auto found = std::lower_bound(opens_.begin(), opens_.end(), open,
                                [](const Open& o, std::size_t at) { return o.at < at; });
  // A position the pass did not record, such as one beyond its limit, is scanned for directly.
  if (found == opens_.end() || found->at != open) return ScanClosingParenthesis(text_, open);
  return found->close == kNone ? std::u16string_view::npos : found->close;
}

std::size_t DictionaryTextIndex::Next(char16_t c, std::size_t from) const {
  for (int k = 0; k < 4; ++k) {
    if (c != kCloseDelimiters[k]) continue;
    auto found = std::lower_bound(closes_[k].begin(), closes_[k].end(), from);
    return found == closes_[k].end() ? std::u16string_view::npos : *found;
  }
  return text_.find(c, from);
}

std::optional<DictionaryValueSpan> LocateDictionaryValue(std::u16string_view text,
                                                         std::size_t afterKey, char16_t open,
                                                         char16_t close,
                                                         const DictionaryTextIndex* index) {
  std::size_t openPos = std::u16string_view::npos;
  // For the key /Reason and the text /Reason (ok), afterKey is 7, a blank, so the value opens at 8
  // and the span runs from 9 to 11, the position of the ')'.
  if (afterKey < text.size() && text[afterKey] == open) {
    openPos = afterKey;
  } else if (afterKey + 1 < text.size() && text[afterKey + 1] == open &&
             !OpensValue(text[afterKey])) {
    // Only a gap may be skipped: in [(a)] the '[' opens an array, so a search for a literal string
    // finds nothing there.
    openPos = afterKey + 1;
  }
  if (openPos == std::u16string_view::npos) return std::nullopt;

  DictionaryValueSpan span;
  span.start = openPos + 1;
  auto next = [&](char16_t c, std::size_t from) {
    return index ? index->Next(c, from) : text.find(c, from);
  };
  std::size_t closePos = std::u16string_view::npos;
  if (open == u'(' && close == u')') {
    closePos = index ? index->ClosingParenthesis(openPos) : ScanClosingParenthesis(text, openPos);
  }
  // Any other value, and a literal string the text does not close, end at the first close
  // delimiter after the open one.
  if (closePos == std::u16string_view::npos) closePos = next(close, span.start);
  span.closed = closePos != std::u16string_view::npos;
  span.end = span.closed ? closePos : text.size();
  return span;
}

std::u16string DictionaryValueText(std::u16string_view text, const DictionaryValueSpan& span,
                                   char16_t open, char16_t close) {
  const std::u16string_view value = text.substr(span.start, span.end - span.start);
  // The byte order mark has to stand unescaped at the front. The rest is unescaped before it is
  // paired, since an escape spends several characters on one byte; the bytes 20 AC then give
  // U+20AC. An odd number of bytes gives empty text.
  if (open == u'(' && close == u')' && value.size() >= 2 && value[0] == kBomHigh &&
      value[1] == kBomLow) {
    const std::u16string bytes = UnescapedLiteral(value.substr(2));
    std::u16string out;
    if (bytes.size() % 2 != 0) return out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
      out.push_back(static_cast<char16_t>(((bytes[i] & 0xFF) << 8) | (bytes[i + 1] & 0xFF)));
    }
    return out;
  }
  if (value == u"FFFE") return {};
  // Values without the mark are returned as written, with their escapes still in them.
  return std::u16string(value);
}

bool FindDictionaryValue(std::u16string_view text, std::u16string_view key, char16_t open,
                         char16_t close, std::u16string& out, const DictionaryTextIndex* index) {
  if (key.empty()) return false;
  const std::size_t keyPos = text.find(key);
  if (keyPos == std::u16string_view::npos) return false;
  const std::optional<DictionaryValueSpan> span =
      LocateDictionaryValue(text, keyPos + key.size(), open, close, index);
  if (!span) return false;
  // A missing key or value leaves `out` as it was, while an unclosed value empties it; the result
  // is false in each case.
  if (!span->closed) {
    out.clear();
    return false;
  }
  out = DictionaryValueText(text, *span, open, close);
  return true;
}

std::optional<std::vector<std::vector<std::uint8_t>>> ReadDictionaryStrings(
    std::u16string_view text, std::u16string_view key, std::size_t maxStrings,
    const DictionaryTextIndex* index) {
  const std::optional<std::size_t> start = ValueAfterKey(text, key);
  if (!start || *start >= text.size()) return std::nullopt;
  const std::size_t at = *start;

  std::vector<std::vector<std::uint8_t>> strings;
  std::size_t end = at;
  // A single string without brackets is accepted as a list of one.
  if (text[at] != u'[') {
    std::optional<std::vector<std::uint8_t>> one = StringAt(text, at, index, end);
    if (!one || maxStrings == 0) return std::nullopt;
    strings.push_back(std::move(*one));
    return strings;
  }
  // Each element is a string, so every step of the loop moves past at least its delimiters.
  for (std::size_t pos = at + 1;;) {
    while (pos < text.size() && IsPdfWhiteSpace(text[pos])) ++pos;
    // Text that ends before the ']' fails the whole read, and the strings collected so far are
    // dropped.
    if (pos >= text.size()) return std::nullopt;
    if (text[pos] == u']') break;
    // Tested after the ']', so an array of exactly maxStrings strings passes.
    if (strings.size() >= maxStrings) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> item = StringAt(text, pos, index, end);
    if (!item) return std::nullopt;
    strings.push_back(std::move(*item));
    pos = end;
  }
  return strings;
}

std::optional<std::vector<std::uint8_t>> ReadDictionaryString(std::u16string_view text,
                                                              std::u16string_view key,
                                                              const DictionaryTextIndex* index) {
  const std::optional<std::size_t> at = ValueAfterKey(text, key);
  if (!at) return std::nullopt;
  std::size_t end = *at;
  return StringAt(text, *at, index, end);
}

std::int32_t LeadingInteger(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // One above the largest int32, so that -2147483648 can still be reached; 2147483648 without the
  // minus is cut to 2147483647 below.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + (text[i++] - u'0');
    // Held at the limit, the value cannot overflow 64 bits, however long the digits run.
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) {
    value = std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

// `count` goes in as the length of the value with its two delimiters and comes out as the number
// of characters copied. With 10, up to 8 are taken; if the text has only 5 left, 5 are taken and
// count becomes 5. A count of 1 or 2 succeeds with empty text. Without the key, `out` is emptied
// and count stays; with a count of 0 or less, both stay.
bool ExtractDictionaryCertificate(std::u16string_view text, std::u16string& out,
                                  std::int32_t& count) {
  if (count <= 0) return false;
  out.clear();
  // The blank is part of the key, so a longer name that begins with /Cert does not match.
  static constexpr std::u16string_view kCertKey = u"/Cert ";
  const std::size_t keyPos = text.find(kCertKey);
  if (keyPos == std::u16string_view::npos) return false;
  // The certificate's characters start after the key and its opening delimiter.
  const std::size_t start = keyPos + kCertKey.size() + 1;
  const std::size_t wanted = count > 2 ? static_cast<std::size_t>(count) - 2 : 0;
  // The start lies beyond the end when the text stops right after the key; testing it first keeps
  // the unsigned subtraction from wrapping.
  const std::size_t available = start < text.size() ? text.size() - start : 0;
  const std::size_t copied = wanted < available ? wanted : available;
  if (copied > 0) out.assign(text.substr(start, copied));
  count = static_cast<std::int32_t>(copied);
  return true;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // Equal lengths let one index serve both texts. Only ASCII letters are folded afterwards, so an
  // accented letter has to match exactly.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}
