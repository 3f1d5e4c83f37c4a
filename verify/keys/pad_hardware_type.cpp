/*
 * Turns a pad's device type code into a display name through one switch, which both public
 * functions consult, so a name added there also makes its code known.
 */
#include "verify/keys/pad_hardware_type.h"

#include <string>

namespace {

// nullptr is the only sign of an unknown code.
const char16_t* KnownName(std::uint32_t code) {
  switch (code) {
    case 57:
      return u"SigGemColor 57c";
    case 58:
      return u"ondrevik Lorrin Pad";
    case 101:
    case 102:
      return u"ondrevik Corvel Pad";
    case 105:
    case 106:
      return u"ondrevik Tolsa Pad";
    case 111:
    case 112:
      return u"ondrevik Marnet Pad";
    case 115:
    case 116:
      return u"ondrevik Pesko Pad";
    case 121:
    case 122:
    case 123:
    case 124:
      return u"ondrevik Ruvo Pad";
    case 131:
    case 132:
    case 133:
      return u"ondrevik Vindel Pad";
    case 20:
      return u"Tablet PC";
    default:
      return nullptr;
  }
}

}  // namespace

std::u16string PadHardwareTypeName(std::uint32_t code) {
  if (const char16_t* name = KnownName(code)) return name;
  // "%d" reads the code as a signed 32-bit number.
  const std::string number = std::to_string(static_cast<std::int32_t>(code));
  // Digits and minus sign are ASCII, so widening each char is enough: 4294967295 gives "HW-Type:
  // -1".
  return u"HW-Type: " + std::u16string(number.begin(), number.end());
}

bool IsKnownPadHardwareType(std::uint32_t code) {
  return KnownName(code) != nullptr;
}
