#include "platform/crypto/openssl_text.h"

#include <algorithm>

#include "platform/winapi/text_encoding.h"

namespace crypto::detail {

std::u16string OpenSslUtf8ToUtf16(const unsigned char* text, int length) {
  std::u16string out;
  const unsigned char* p = text;
  const unsigned char* end = text + std::max(length, 0);
  while (p < end) {
    char32_t c = *p++;
    int more = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      more = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      more = 1;
    } else if (c >= 0x80) {
      c = unicode::kReplacementCharacter;
    }
    for (; more > 0 && p < end && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
    if (more > 0 || c > 0x10FFFF) c = unicode::kReplacementCharacter;
    unicode::AppendUtf16(out, c);
  }
  return out;
}

}  // namespace crypto::detail
