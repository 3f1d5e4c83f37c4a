#pragma once
// A text taken from a file (a record's name, a field's title, a signer's name or user id, a
// time) on its way into a label, a window title or a message. A file can make any of them
// megabytes long, and laying out such a text takes Qt most of a minute, so at most
// kMostShownCharacters characters are shown: a longer text is cut there and ends with "…", as
// the lists shorten a name. The cut falls between characters, never inside one (a UTF-16
// surrogate pair, a UTF-8 sequence). What is compared, hashed or written to a file is the whole
// text; only what a person reads is shortened.

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMostShownCharacters = 200;

std::u16string ShownText(std::u16string_view text);
// UTF-8.
std::string ShownText(std::string_view text);
