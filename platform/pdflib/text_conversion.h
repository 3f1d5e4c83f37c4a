#pragma once
// UTF-8 and UTF-16 conversions shared by the library and its binding. Both are total: input
// that is not well formed is replaced character by character with U+FFFD, never rejected.

#include <string>
#include <string_view>

namespace pdflib {

// Narrow (UTF-8) text of a wide text; unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
// Wide text of UTF-8 text; each invalid or truncated sequence becomes one U+FFFD.
std::u16string ToUtf16(std::string_view text);

}  // namespace pdflib
