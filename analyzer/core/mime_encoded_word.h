#pragma once
// A small toolkit for mail-style header lines: the decoder of one MIME encoded word
// (RFC 2047, "=?charset?Q?text?=" or "=?charset?B?text?="), a Base64 codec and a
// quoted-printable codec (RFC 2045) as that decoder uses them, and a search without regard to
// case. Texts are 8-bit; the character set a word names is not applied.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

// The first position of `pattern` in `text`, compared without regard to ASCII case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view pattern);

// Base64 as mail bodies carry it. The error flag is set by decoding and never cleared.
class Base64Codec {
 public:
  // Standard Base64 with '=' padding, a CR LF after every 76th character (also after the last
  // one when it is the 76th).
  std::string Encode(std::span<const std::uint8_t> bytes) const;
  // Takes characters up to the first '=' or the end. Characters outside the alphabet are
  // skipped; any of them but CR and LF sets the error flag. A last group of two or three
  // characters gives one or two bytes; a single character left over gives none.
  std::vector<std::uint8_t> Decode(std::string_view text);
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

// Quoted-printable. The error flag is set by decoding and never cleared.
class QuotedPrintableCodec {
 public:
  // "=XY" (upper-case hexadecimal digits) gives the byte XY; "=" CR LF is a soft line break.
  // Any other "=" sets the error flag and is dropped, the characters after it read as they
  // are; an "=" with fewer than two characters after it sets the flag and ends the text.
  std::string Decode(std::string_view text);
  // Printable characters (but ! " # $ = @ [ \ ] ^ ` { | } ~), blanks, CR and LF as they are,
  // every other byte as "=XY"; a soft line break "=" CR LF before a byte once the line counter
  // (1 a literal, 2 an escape, restarted after each LF) is above 71.
  std::string Encode(std::string_view text) const;
  int Error() const { return error_; }

 private:
  int error_ = 0;
};

// The header line with its encoded word decoded: the text in front of the word (leading blanks
// dropped; a tab and what follows it stay), the decoded text, and the text after the word. The line
// comes back unchanged (but without a final CR LF) when it holds no "=?", when the word names
// neither "?Q?" nor "?B?", or when fewer than four characters follow that marker. In Q words "_" is
// a blank.
std::string DecodeEncodedWord(std::string line);

}  // namespace mime
