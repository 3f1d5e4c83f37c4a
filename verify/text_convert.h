#pragma once
// Conversions between the verifier's UTF-16 texts and UTF-8 (string table, reports, files), and
// the one reading of a PDF text string's bytes as text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-8 text made well-formed by the same rule: each malformed sequence U+FFFD, written out in
// UTF-8, so that Utf8ToUtf16(text) before is the UTF-16 of `text` after. Well-formed text stays
// as it is, uncopied.
void MakeWellFormedUtf8(std::vector<std::uint8_t>& text);
// The text a PDF text string's bytes stand for, as readers show it:
//  - after the byte-order mark FE FF, UTF-16BE: surrogate pairs joined, an unpaired surrogate
//    U+FFFD, a last odd byte left out, and a language mark (ESC, its code, ESC) left out;
//  - after the mark EF BB BF, UTF-8: a malformed sequence U+FFFD;
//  - else PDFDocEncoding, one byte a character: its codes without a character (7F, 9F, AD)
//    U+FFFD.
std::u16string PdfTextStringToUtf16(std::string_view bytes);
// Each byte as one character U+0000 to U+00FF (the PDF library's form of dictionary text).
std::u16string BytesToChars(std::string_view bytes);
// Letters a to z made upper case; every other character stays as it is.
std::u16string UpperAscii(std::u16string_view text);
// Every `from` (not empty) replaced by `to`, in one pass from the left: a replaced part is not
// searched again, and parts found do not overlap.
std::u16string ReplaceAll(std::u16string_view text, std::u16string_view from,
                          std::u16string_view to);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
