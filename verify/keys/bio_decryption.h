#pragma once
// Key-encrypted biometric data: bio data RSA-encrypted for the holder of an encryption
// certificate, decrypted with a key file (PKCS #12 through the platform's key import, PEM and
// KEY files through Crypto++) or with a certificate of the certificate-store folder; the
// maker's PDF filter adds a Blowfish stage (FolvaneBioData); data signed in the "Standard"
// method carry no RSA key and are only Blowfish-enciphered.
//
// Which operation a field takes (the workflows decide): Standard method (IsStandardMethod) ->
// BlowfishDecryptBioData; a store certificate -> DecryptBioDataWithStoreCertificate; else the
// key file -> DecryptBioDataWithKeyFile. Pad-encrypted data (sign-data version 11) go to
// pad_block.h. None of these show a message; results go back to the callers.
//
// The RSA operations take optional `readings` (platform/crypto/block_readings.h): a caller that
// decrypts many blocks of one document with one key passes the same readings to every call, and
// a block met again is not deciphered again.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/crypto/block_readings.h"
#include "platform/crypto/cert_store.h"
#include "platform/winapi/hresult.h"

struct SignatureFieldInfo;

// The result of the store path for a certificate without a private key in the store
// (CRYPT_E_NO_KEY_PROPERTY), and for one whose key file can no longer be read
// (NTE_BAD_KEYSET).
inline constexpr HRESULT kStoreCertificateHasNoKey = static_cast<HRESULT>(0x8009200Bu);
inline constexpr HRESULT kStoreKeyUnreadable = static_cast<HRESULT>(0x80090016u);

// Smallest FolvaneBioData: the 28-byte header, the 256 hex characters of the RSA block and the
// 70-character placeholder.
inline constexpr std::size_t kMinFolvaneBioDataSize = 354;

// True when the field's XML information holds "<METHOD_INFO>Standard</METHOD_INFO>" at a
// position after its first character.
bool IsStandardMethod(std::u16string_view xmlInfo);

// True when the field is the maker's filter format: `filter` "ondrevik.folvane" in any case and
// an empty `sigVersion`.
bool IsFolvaneBioData(const SignatureFieldInfo& record);

// `keyBytes` are what ReadPrivateKeyFile gave; the record's keyIsPkcs12, filter and sigVersion
// choose the path: PKCS #12 -> RsaDecryptWithPkcs12; FolvaneBioData -> the RSA-OAEP block and
// the Blowfish stage; anything else -> RsaDecryptWithPkcs8Key with PKCS #1 v1.5 over raw bytes.
// `out` is replaced; on failure it is empty.
HRESULT DecryptBioDataWithKeyFile(const SignatureFieldInfo& record,
                                  std::span<const std::uint8_t> keyBytes,
                                  std::span<const std::uint8_t> encrypted,
                                  std::vector<std::uint8_t>& out, std::u16string_view password,
                                  crypto::BlockReadings* readings = nullptr);

// With the private key of a store certificate. `out` is replaced with the plaintext when there
// is some; the certificate stays the caller's.
HRESULT DecryptBioDataWithStoreCertificate(const crypto::StoreCertificate& certificate,
                                           std::span<const std::uint8_t> encrypted,
                                           std::vector<std::uint8_t>& out,
                                           crypto::BlockReadings* readings = nullptr);

// Block decryption (PKCS #1 v1.5, then OAEP from the first block that needs it, and OAEP for a
// block that passes its check whatever its v1.5 reading: crypto::PrivateKey; bytes after the
// last whole block are ignored) with the private key of a PKCS #12 file. The key used is
// the one whose certificate matches it. `out` is empty on failure.
HRESULT RsaDecryptWithPkcs12(std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> pkcs12, std::u16string_view password,
                             std::vector<std::uint8_t>& out,
                             crypto::BlockReadings* readings = nullptr);

// The same block decryption with a store certificate's key.
HRESULT RsaDecryptWithStoreCertificate(const crypto::StoreCertificate& certificate,
                                       std::span<const std::uint8_t> data,
                                       std::vector<std::uint8_t>& out,
                                       crypto::BlockReadings* readings = nullptr);

// Crypto++: the ciphertext (hex-decoded first when `ciphertextIsHex`, any case, other
// characters skipped) decrypted block by block with a PKCS #8 RSA key, OAEP with SHA-1 when
// `useOaep`, else PKCS #1 v1.5. The modulus must take a multiple of 8 bytes, at most 512, and
// the ciphertext whole blocks. `out` is empty on failure.
HRESULT RsaDecryptWithPkcs8Key(std::vector<std::uint8_t>& out,
                               std::span<const std::uint8_t> ciphertext,
                               std::span<const std::uint8_t> pkcs8Key, bool ciphertextIsHex,
                               bool useOaep, crypto::BlockReadings* readings = nullptr);

// Deciphers Standard-method data with the deployment's Standard-method key: the length rounded
// up to a multiple of 8 (a last partial block is deciphered from a zero-padded copy).
HRESULT BlowfishDecryptBioData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
