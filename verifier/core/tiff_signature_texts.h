#pragma once
// The two texts that the TIFF signing component keeps beside each signature
// (docs/grennix-tiff-format.md) and the names of its pad type codes.
//
// User-and-machine text: 30 characters or more; the first 15 are the user and the last 15 the
// machine, each with trailing blanks removed.
// Identification text: at most 50 characters, "padid|YYMMDDhhmmss|padtype"; the time is GMT.

#include <string>
#include <string_view>

namespace dokmora {

// Decimal text is read as the system reads numbers: leading white space skipped, an optional
// sign, the digits up to the first character that is not one (" 7" and "7 " are 7).

// The name of a TIFF pad type code given as decimal text; string 2088 ("Unknown") for any other
// value and for text that is no number.
std::u16string PadTypeName(std::u16string_view code);

struct TiffUserAndMachine {
  std::u16string user;
  std::u16string machine;
};

// Nothing is set (false) for a text shorter than 30 characters.
bool ParseUserAndMachine(std::u16string_view text, TiffUserAndMachine& out);

struct TiffIdentification {
  std::u16string padId;
  std::u16string time;  // "DD.MM.YYYY hh:mm:ss GMT", or empty
  std::u16string padTypeCode;
  std::u16string padTypeName;
};

// Reads what the text holds: the time is always emptied first. A text longer than 50
// characters, or without a '|' after its first character, sets nothing else; one with a single
// such '|' sets the pad identifier only; a time part that gives no time (below) stays empty
// while the pad type is still read.
void ParseIdentification(std::u16string_view text, TiffIdentification& out);

// "DD.MM.YYYY hh:mm:ss GMT" from a twelve-character time YYMMDDhhmmss (the year 2000 + YY),
// each two-character field read as decimal text; empty for a text of another length or a field
// that holds no number.
std::u16string FormatTiffSigningTime(std::u16string_view digits);

}  // namespace dokmora
