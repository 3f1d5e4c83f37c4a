/*
 * Converts a UTF-16 password to zero-terminated UTF-8 in storage that is wiped on release.
 */
#include "platform/crypto/secure_bytes.h"

#include "platform/winapi/text_encoding.h"

namespace crypto {

SecureBytes PasswordToUtf8(std::u16string_view password) {
  SecureBytes out;
  // Three bytes per UTF-16 unit are enough: a surrogate pair needs four for its two units.
  out.reserve(password.size() * 3 + 1);
  for (std::size_t i = 0; i < password.size();) {
    unicode::AppendUtf8(out, unicode::NextCodePoint(password, i));
  }
  out.push_back(0);
  return out;
}

}  // namespace crypto
