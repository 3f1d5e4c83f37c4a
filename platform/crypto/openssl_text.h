#pragma once
// Text that OpenSSL hands out as UTF-8 (name entries, e-mail addresses, friendly names), in the
// platform's UTF-16 (internal to this library).

#include <string>

namespace crypto::detail {

// `length` bytes at `text` as UTF-16. A lead byte takes the continuation bytes that follow it;
// a stray continuation byte, a sequence cut short and a value beyond U+10FFFF each become one
// U+FFFD. Overlong forms and encoded surrogates pass through unchecked, as OpenSSL gave them.
// Nothing for a negative length.
std::u16string OpenSslUtf8ToUtf16(const unsigned char* text, int length);

}  // namespace crypto::detail
