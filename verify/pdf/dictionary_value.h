#pragma once
// The value search over a signature dictionary as the PDF library renders it: one character
// per byte of the PDF, each key followed by one blank, name values ended by a line feed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the value search of one dictionary text finds its delimiters, worked out in one pass
// over the text, so that reading many keys (a dictionary with thousands of numbered parts)
// takes time in proportion to the text and never re-reads it per key.
class DictionaryTextIndex {
 public:
  explicit DictionaryTextIndex(std::u16string_view text);
  // The ')' that closes a literal string whose '(' stands at `open`, as PDF reads one
  // (a backslash escapes the next character, unescaped parentheses nest); npos when the text
  // ends first.
  std::size_t ClosingParenthesis(std::size_t open) const;
  // The first `c` at or after `from` (for the close delimiters ')', '>', ']' and line feed);
  // npos when there is none.
  std::size_t Next(char16_t c, std::size_t from) const;

 private:
  struct Open {
    std::uint32_t at;
    std::uint32_t close;  // kNone while open
  };
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  std::u16string_view text_;
  std::vector<Open> opens_;  // every '(' of the text, in order
  std::vector<std::uint32_t> closes_[4];
};

// Looks for the first occurrence of `key` (which includes its trailing blank). The open
// delimiter must be the first character after the key, or the second when the first does not
// itself open a value ('(', '<', '[' or '/'). Returns true with the value in `out`:
//  - in parentheses, a value starting with U+00FE U+00FF (a UTF-16BE text string, one character
//    per byte) is decoded to UTF-16 (from the string's bytes, its escapes read as PDF reads
//    them); an odd number of bytes after the mark gives an empty text;
//  - any other value is taken unchanged, except that "FFFE" becomes an empty text.
// A value in parentheses is a PDF literal string: it ends at the parenthesis that closes it,
// escaped parentheses ("\)") and balanced ones ("(a (b) c)") staying inside, and its escapes
// stay as they are. When the text ends before the string is closed, the value ends at the first
// ')' after the key. Any other value ends at the first close delimiter after the key.
// Returns false with `out` untouched when the key or the open delimiter is missing, and false
// with `out` emptied when no close delimiter follows. `index`, when given, is that of `text`.
bool FindDictionaryValue(std::u16string_view text, std::u16string_view key, char16_t open,
                         char16_t close, std::u16string& out,
                         const DictionaryTextIndex* index = nullptr);

// Where the value after a key that ends at `afterKey` stands, by the rules above: from the
// character after the open delimiter to the close delimiter (`closed` false, and `end` the
// text's end, when there is none); nothing when the open delimiter is missing.
struct DictionaryValueSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool closed = false;
};
std::optional<DictionaryValueSpan> LocateDictionaryValue(std::u16string_view text,
                                                         std::size_t afterKey, char16_t open,
                                                         char16_t close,
                                                         const DictionaryTextIndex* index);
// The value that FindDictionaryValue gives for a closed span.
std::u16string DictionaryValueText(std::u16string_view text, const DictionaryValueSpan& span,
                                   char16_t open, char16_t close);

// The byte strings of the value after the first occurrence of `key` (which includes its
// trailing blank): one string, or an array of strings, its open delimiter placed as for
// FindDictionaryValue. A hexadecimal string gives the bytes of its digits (PDF white space between
// them; a last odd digit counts as followed by 0), a literal string the bytes its characters
// stand for with its escapes read as PDF reads them. Nothing when the key is missing, when the
// value is of another kind (a reference, a number, a dictionary), when an array holds anything
// but strings or more than `maxStrings` of them, when a string or the array is not closed, or
// when a string holds a character that is no digit or no byte. Reads each character of the value
// at most a fixed number of times; `index`, when given, is that of `text`.
std::optional<std::vector<std::vector<std::uint8_t>>> ReadDictionaryStrings(
    std::u16string_view text, std::u16string_view key, std::size_t maxStrings,
    const DictionaryTextIndex* index = nullptr);

// The bytes of the one string after the first occurrence of `key`, read as ReadDictionaryStrings
// reads a string; nothing when the key is missing or its value is no string (an array too).
std::optional<std::vector<std::uint8_t>> ReadDictionaryString(
    std::u16string_view text, std::u16string_view key, const DictionaryTextIndex* index = nullptr);

// The leading decimal integer of a text, as the C run time's atoi reads it (blanks, a sign,
// digits), saturated to the range of int32.
std::int32_t LeadingInteger(std::u16string_view text);

// After "/Certsize " gave `count`: fails for a count of 0 or less; else finds the first "/Cert "
// (none: fails with `out` empty and `count` unchanged) and copies count - 2 characters that start
// after the key and its opening delimiter, so /Certsize counts the hexadecimal characters with
// their two angle brackets. At most the characters that the text holds are copied, a count of
// 1 or 2 copies nothing, and `count` becomes the number of characters copied.
bool ExtractDictionaryCertificate(std::u16string_view text, std::u16string& out,
                                  std::int32_t& count);

// Compares two ASCII names without regard to case.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
