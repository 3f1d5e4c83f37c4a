#pragma once
// PKCS #12 files (the platform's PFXIsPFXBlob and PFXImportCertStore), over OpenSSL with the
// legacy provider for files made with RC2 or 40-bit RC4.
//
// The import keeps the private key and the certificate that belongs to it: of all certificates
// in the file, the one whose public key is the key's. Other certificates are the chain.
// Passwords are UTF-16 as the platform gives them; an empty password also opens a file made
// without one. Iteration counts of the file's key derivations are limited, so that a hostile
// file cannot keep the program busy for hours.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/private_key.h"

namespace crypto {

// True when `bytes` are a PKCS #12 (PFX) structure; says nothing about the password.
bool IsPfxBlob(std::span<const std::uint8_t> bytes);

enum class Pkcs12Status {
  kOk,
  kNotPkcs12,               // not a PFX structure
  kWrongPasswordOrDamaged,  // the MAC or a decryption fails, or the content does not parse
  kTooCostly,               // a key derivation asks for more iterations than accepted
  kNoPrivateKey,            // opened, but no private key with a matching certificate
};

struct Pkcs12Contents {
  std::optional<PrivateKey> key;
  Der certificate;              // the certificate of `key`
  std::vector<Der> chain;       // every other certificate of the file, in file order
  std::u16string friendlyName;  // the friendly name of the key's certificate, when it has one
};

// Most iterations accepted for all key derivations of one PKCS #12 file together (its MAC, its
// encrypted safes and its shrouded keys). Common tools use 2,000 to 600,000 per derivation.
inline constexpr long kMaxPkcs12Iterations = 4'000'000;

Pkcs12Status ImportPkcs12(std::span<const std::uint8_t> bytes, std::u16string_view password,
                          Pkcs12Contents& contents);

}  // namespace crypto
