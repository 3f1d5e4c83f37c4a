#pragma once
// Reading an SD2Block: the tagged text that a pad-signed PDF signature field carries. The
// block is 8-bit text in the system's ANSI code page (Windows-1252) up to its first zero
// byte, holding elements written <Name>value</Name>. Element names are matched without regard
// to case; each element is looked for from the start of the whole text, so their order does not
// matter, and the first occurrence counts. A value is the text between the end of the opening
// tag and the first closing tag after it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The block's text: its bytes up to the first zero byte.
std::string_view Sd2BlockText(std::span<const std::uint8_t> block);

struct Sd2Element {
  bool opened = false;     // the opening tag was found
  bool closed = false;     // and a closing tag after it
  std::string_view value;  // the text between them (empty unless both were found)
};

Sd2Element FindSd2Element(std::string_view text, std::string_view name);

// The text without its escaped line breaks: every "&#xD;" followed by a line feed, as the
// block's writer breaks long Base64 values.
std::string WithoutEscapedLineBreaks(std::string_view text);
std::u16string WithoutEscapedLineBreaks(std::u16string_view text);

// A Base64 value of the block: its escaped line breaks are removed, then the rest is decoded as
// standard Base64 without a header. Nothing when it does not decode.
std::optional<std::vector<std::uint8_t>> DecodeSd2Base64(std::string_view value);

// Windows-1252 text to UTF-16.
std::u16string AnsiToUtf16(std::string_view text);

// An unsigned 32-bit number with the C library's prefix rules (strtoul with base 0): leading
// white space, an optional sign, "0x" for hexadecimal, a leading 0 for octal, else decimal;
// reading stops at the first character that does not fit, text without digits gives 0, and a
// value beyond 32 bits gives 0xFFFFFFFF. A minus sign negates modulo 2^32.
std::uint32_t ParseCUnsigned32(std::string_view text);
