#include "platform/pdflib/text_conversion.h"

#include "platform/winapi/text_encoding.h"

namespace pdflib {

std::string ToUtf8(std::u16string_view text) {
  return unicode::Utf16ToUtf8(text);
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F, extra = 1, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F, extra = 2, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07, extra = 3, smallest = 0x10000;
    } else {
      unicode::AppendUtf16(out, unicode::kReplacementCharacter);
      ++i;
      continue;
    }
    std::size_t used = 1;
    bool ok = true;
    for (std::size_t k = 1; k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      ++used;
    }
    if (!ok || c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      c = unicode::kReplacementCharacter;
    }
    unicode::AppendUtf16(out, c);
    i += used;
  }
  return out;
}

}  // namespace pdflib
