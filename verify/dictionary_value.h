#pragma once
// The value search over a signature dictionary as the PDF library renders it: one character
// per byte of the PDF, each key followed by one blank, name values ended by a line feed.

#include <cstdint>
#include <string>
#include <string_view>

// Looks for the first occurrence of `key` (which includes its trailing blank). The open
// delimiter must be one of the two characters after the key; the value runs from there to the
// first `close` after the key. Returns true with the value in `out`:
//  - in parentheses, a value starting with U+00FE U+00FF (a UTF-16BE text string, one character
//    per byte) is decoded to UTF-16; an odd number of bytes after the mark gives an empty text;
//  - any other value is taken unchanged, except that "FFFE" becomes an empty text.
// No escape of PDF literal strings is interpreted: a value in parentheses ends at the first ')'.
// Returns false with `out` untouched when the key or the open delimiter is missing, and false
// with `out` emptied when no close delimiter follows.
bool FindDictionaryValue(std::u16string_view text, std::u16string_view key, char16_t open,
                         char16_t close, std::u16string& out);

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
