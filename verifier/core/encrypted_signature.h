#pragma once
// Decrypting the encrypted block of a component or TIFF signature (the bytes after the 28-byte
// header of a block whose flags have bit 0x0004, docs/folvane-pdf-format.md) with the key the
// user chose, into the sign-data blob it holds:
//  - a block whose header version is 11 was encrypted inside the pad: the pad library decrypts
//    it with a PKCS #12 key file and its password;
//  - any other block holds RSA blocks for the holder of an encryption certificate (as a PDF
//    signature field's biometric data): decrypted with the chosen store certificate, or with the
//    key file (PKCS #12, PEM or KEY).
// The outcome says why a block stays closed, so that the viewer can tell the user.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/crypto/block_readings.h"
#include "platform/crypto/cert_store.h"

namespace dokmora {

// The key the user chose: a store certificate (when one is set) or else the key file with its
// password. Views only: the password stays where the key choice keeps (and wipes) it.
struct SignatureKey {
  const crypto::StoreCertificate* certificate = nullptr;
  std::u16string_view keyFile;
  std::u16string_view password;
  // The RSA blocks already read for the document (null: none kept), so that blocks its
  // signatures share are deciphered once.
  crypto::BlockReadings* readings = nullptr;
};

enum class DecryptOutcome {
  kDecrypted,
  kNoKey,            // no key was chosen
  kKeyUnreadable,    // the key file cannot be read as a key
  kPadNeedsKeyFile,  // pad-encrypted data need a PKCS #12 key file, not a store certificate
  kPadNeedsPkcs12,   // pad-encrypted data need a PKCS #12 key file, not a PEM or KEY file
  kKeyDoesNotMatch,  // the block does not decrypt with this key (or password)
  kNotSignData,      // it decrypts, but to something that is no sign-data blob
};

inline constexpr std::uint32_t kPadEncryptedVersion = 11;

// `version` is the encrypted block's header version; `encrypted` the bytes after its header.
// `signData` receives the blob on kDecrypted and is emptied otherwise.
DecryptOutcome DecryptSignatureBlock(std::uint32_t version, std::span<const std::uint8_t> encrypted,
                                     const SignatureKey& key, std::vector<std::uint8_t>& signData);

// True when the viewer can show `blob`: a sign-data blob (versions 8 to 10) that the sign-data
// record reads into points, as the signature view control reads it.
bool IsShowableSignData(std::span<const std::uint8_t> blob);

// The string id of the text that tells the user why a signature is not shown (0 for
// kDecrypted).
std::uint32_t DecryptOutcomeText(DecryptOutcome outcome);

}  // namespace dokmora
