#pragma once
// Private key files: a PKCS #12 file (.p12, .pfx) or a PEM or KEY file with an RSA private key
// in Base64. These operations recognise such a file, check its password and read it into the
// key bytes that the decryptions take (key_bytes.h), and record in `keyIsPkcs12` which kind it
// is. They read files and write nothing; every failure is a plain E_FAIL unless said otherwise.
//
// Paths and passwords are the verifier's UTF-16 texts. A path of four characters or fewer is
// refused without touching the disk. Key files bigger than kMaxKeyFileSize are not read.
// Passwords and key bytes are never logged, and every copy made here is wiped.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/winapi/hresult.h"
#include "verify/keys/key_bytes.h"

struct SignatureFieldInfo;

inline constexpr std::size_t kMaxKeyFileSize = 16u << 20;

// The result of CheckPkcs12Password for a file that opens with the password but holds no
// private key for its certificate (the platform's CRYPT_E_NO_KEY_PROPERTY), so the key dialog
// can say "The certificate has no private key!" rather than blame the password.
inline constexpr HRESULT kNoPrivateKeyForCertificate = static_cast<HRESULT>(0x8009200Bu);

// S_OK when the file is PKCS #12 (keyIsPkcs12 = 1) or a usable RSA key in Base64
// (keyIsPkcs12 = 0); else E_FAIL.
HRESULT LoadPrivateKeyFile(SignatureFieldInfo& record, std::u16string_view path);

// For a PKCS #12 key (keyIsPkcs12 set) the result of CheckPkcs12Password, and keyIsPkcs12 = 1
// again on success. Any other key: S_OK without a check, since PEM and KEY files carry no
// password.
HRESULT CheckPrivateKeyPassword(SignatureFieldInfo& record, std::u16string_view path,
                                std::u16string_view password);

// The key bytes for decryption; sets keyIsPkcs12 as LoadPrivateKeyFile. On failure `keyBytes`
// is wiped and left empty.
HRESULT ReadPrivateKeyFile(KeyBytes& keyBytes, SignatureFieldInfo& record,
                           std::u16string_view path);

// The whole file, read through the cryptography library's file source: the number of bytes
// read, 0 on any failure (then `bytes` is empty).
std::size_t ReadFileWithFileSource(KeyBytes& bytes, std::u16string_view path);

// S_OK for bytes that are a PKCS #12 structure (at least 32 bytes); else E_FAIL.
HRESULT IsPkcs12Blob(std::span<const std::uint8_t> bytes);

// Base64 text in (between a PEM header and footer line of any label, or bare), checked PKCS #8
// DER out. Of several PEM blocks (a certificate and its key) the first that is a usable key
// counts. On failure the input stays as it was; DER files are not Base64 and are refused.
HRESULT DecodePemPrivateKey(KeyBytes& keyBytes);

// Checks the bytes as an RSA private key whose modulus length in bytes is a multiple of 8:
// a PKCS #8 PrivateKeyInfo as it is, or a bare PKCS #1 RSAPrivateKey, which is then replaced by
// its PKCS #8 form.
HRESULT IsPkcs8RsaPrivateKey(KeyBytes& keyBytes);

// Opens the PKCS #12 bytes with the password and looks for the private key of a certificate in
// them: S_OK; E_FAIL for a file that is not PKCS #12, a wrong password or a damaged file;
// kNoPrivateKeyForCertificate when no certificate has its private key in the file.
HRESULT CheckPkcs12Password(std::span<const std::uint8_t> pkcs12, std::u16string_view password);

// The 26-byte PKCS #8 wrapper around a bare RSAPrivateKey (rsaEncryption, NULL parameters, all
// lengths in the two-byte long form). Empty when the key is too long for two length bytes.
KeyBytes WrapRsaPrivateKeyInPkcs8(std::span<const std::uint8_t> rsaPrivateKey);
