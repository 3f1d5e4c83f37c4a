/*
 * Cuts the two stored texts of a signature into their parts and turns the coded parts into
 * readable words. ParseIdentification splits its text at the '|' marks, hands the middle to
 * FormatTiffSigningTime and the end to PadTypeName; both read numbers through ReadDecimal.
 * ParseUserAndMachine works by position instead. No state is kept between calls, and a text that
 * does not fit leaves fields unset or empty.
 */
#include "verifier/core/tiff_signature_texts.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kUnknownPadType = 2088;
// Twice kPartLength, so the user and machine parts cannot overlap.
constexpr std::size_t kUserAndMachineMinimum = 30;
constexpr std::size_t kPartLength = 15;
constexpr std::size_t kIdentificationMaximum = 50;

// A name's position is its meaning: code n is entry n - 1, so 1 gives the first name and 40 the
// last. Inserting or removing an entry would rename the codes after it.
constexpr std::array<std::u16string_view, 40> kPadTypeNames = {
    u"EP1",
    u"EP1 INK",
    u"Tablet PC",
    u"WinTab-Device",
    u"Yelvo LCD",
    u"SigLite1X5",
    u"SigLiteLCD1X5",
    u"SignatureGem1X5",
    u"SignatureGemLCD1X5",
    u"SigLite1X5SE",
    u"SigLiteLCD1X5SE",
    u"SigGemLiteLCD1X5SE",
    u"SigLiteLCD4X3",
    u"SignatureGemLCD4X3",
    u"SignatureGemLCD4X3SE",
    u"SignatureGem4X5",
    u"SigLiteLCD4X5",
    u"SignatureGemLCD4X5",
    u"SignatureGemLCD4X5SE",
    u"SignatureGem4X5SE",
    u"MicroGem4X5",
    u"ClipGem",
    u"ClipGem19200",
    u"ClipGemLGL",
    u"TraceGem",
    u"PaperGem",
    u"GemPad57C",
    u"SigLightColor43",
    u"Corvel",
    u"Marnet",
    u"PPC",
    u"Corvel FTDI",
    u"Marnet FTDI",
    u"Marnet RS232",
    u"WACOM STU-5xx",
    u"Vindel",
    u"Vindel FTDI",
    u"Vindel IP",
    u"PESKO USB",
    u"Pesko FTDI",
};

std::u16string TrimTrailingBlanks(std::u16string_view text) {
  const std::size_t end = text.find_last_not_of(u' ');
  return std::u16string(end == std::u16string_view::npos ? std::u16string_view()
                                                         : text.substr(0, end + 1));
}

bool IsWhiteSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Decimal text as the system reads numbers: leading white space skipped, an optional sign, then
// the digits up to the first character that is not one. False when no digit follows; a value
// beyond the range of `value` stops growing there, and names nothing anyway.
bool ReadDecimal(std::u16string_view text, int& value) {
  // Tested before a digit is taken, this keeps the number below about 1.1e13, far from overflowing
  // 64 bits, while the remaining digits are still skipped.
  constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
  std::size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  const std::size_t digits = i;
  std::int64_t read = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    if (read < kCeiling) read = read * 10 + (text[i] - u'0');
  }
  if (i == digits) return false;
  read = std::min<std::int64_t>(read, std::numeric_limits<int>::max());
  value = static_cast<int>(negative ? -read : read);
  return true;
}

}  // namespace

std::u16string PadTypeName(std::u16string_view code) {
  int value = 0;
  if (ReadDecimal(code, value) && value >= 1 && value <= static_cast<int>(kPadTypeNames.size())) {
    return std::u16string(kPadTypeNames[static_cast<std::size_t>(value) - 1]);
  }
  return Utf8ToUtf16(LoadString(kUnknownPadType));
}

bool ParseUserAndMachine(std::u16string_view text, TiffUserAndMachine& out) {
  if (text.size() < kUserAndMachineMinimum) return false;
  out.user = TrimTrailingBlanks(text.substr(0, kPartLength));
  // In a text of 40 characters the user is characters 0 to 14 and the machine 25 to 39; the ten
  // between are ignored.
  out.machine = TrimTrailingBlanks(text.substr(text.size() - kPartLength));
  return true;
}

std::u16string FormatTiffSigningTime(std::u16string_view digits) {
  if (digits.size() != 12) return {};
  int part[6] = {};
  for (int i = 0; i < 6; ++i) {
    // A field that holds no number gives no time, rather than a made-up 0 (the year 2000, the
    // hour 00) that would look like a real one.
    if (!ReadDecimal(digits.substr(static_cast<std::size_t>(2 * i), 2), part[i])) return {};
  }
  // 240307142530 splits into 24, 3, 7, 14, 25 and 30 and becomes 07.03.2024 14:25:30 GMT.
  return Utf8ToUtf16(FormatText("%02d.%02d.%02d %02d:%02d:%02d GMT",
                                {part[2], part[1], 2000 + part[0], part[3], part[4], part[5]}));
}

void ParseIdentification(std::u16string_view text, TiffIdentification& out) {
  // The other fields are not emptied here, so a caller that reuses `out` has to do that itself, as
  // GetTiffSignatureInfo does.
  out.time.clear();
  if (text.size() > kIdentificationMaximum) return;
  const std::size_t first = text.find(u'|');
  if (first == std::u16string_view::npos || first == 0) return;
  out.padId = std::u16string(text.substr(0, first));
  const std::u16string_view rest = text.substr(first + 1);
  // The search starts at 1, so a '|' right behind the first one does not count as the second
  // separator. In "AB12|240307142530|5" the second mark is at 12 in `rest`, with the time before
  // it and type code 5 after it.
  const std::size_t second = rest.find(u'|', 1);
  if (rest.empty() || second == std::u16string_view::npos) return;
  out.time = FormatTiffSigningTime(rest.substr(0, second));
  out.padTypeCode = std::u16string(rest.substr(second + 1));
  out.padTypeName = PadTypeName(out.padTypeCode);
}

}  // namespace dokmora
