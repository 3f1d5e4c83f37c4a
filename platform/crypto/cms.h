#pragma once
// PKCS #7 / CMS signed messages (the platform's message functions), over OpenSSL's CMS.
//
// The checks here judge the signature only; whether the signer is trusted is trust.h's
// question, asked by the caller with the certificates these functions return.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/content_hashes.h"
#include "platform/crypto/content_source.h"

namespace crypto {

// Why a signed message's signer 0 did not verify, as far as the causes can be told apart.
enum class CmsFailure : std::uint8_t {
  kNone,
  kUnreadable,             // not a CMS / PKCS #7 signed message
  kNoSigner,               // the message has no SignerInfo
  kNoContent,              // a message that should carry its content carries none
  kNoSignerCertificate,    // the message holds no certificate that proves the signature
  kUnsupportedDigest,      // the SignerInfo's digest algorithm is not one this library has
  kContentUnreadable,      // the content could not be read
  kNoMessageDigest,        // the signed attributes hold no messageDigest
  kDigestMismatch,         // the signed attributes hold; messageDigest is not the content's digest
  kSignatureMismatch,      // the signature does not verify with the certificate's key
  kContentDigestMismatch,  // no signed attributes: the key made the signature (an RSA value
                           // opens with it), over another digest than the content's
  kSignatureOrContent,     // no signed attributes, and a changed content cannot be told from
                           // a wrong key: the signature does not hold over the content
};

struct CmsVerification {
  bool verified = false;
  // How the signature was proved: by the SignerInfo as CMS defines it (signed attributes with
  // messageDigest, or a signature over the content digest, PKCS #1 v1.5 or PSS, any digest), or
  // by the last resort of a PKCS #1 v1.5 signature over the SHA-256 digest of the content that
  // ignores the signed attributes.
  enum class Path { kNone, kSignerInfo, kPlainSha256 } path = Path::kNone;
  Der signerCertificate;                    // the certificate whose key proved the signature
  std::vector<Der> certificates;            // every certificate of the message, in order
  std::optional<std::int64_t> signingTime;  // the signingTime attribute, seconds since 1970
  bool contentRead = true;                  // false when the content could not be read
  CmsFailure failure = CmsFailure::kNone;   // why it did not verify
};

// A detached signature (CryptVerifyDetachedMessageSignature, then the CNG and first-signer
// fallbacks) over `content`, which is read once. Signer 0 is checked. Its certificate is the
// one the SignerInfo names among the message's certificates; when the message does not hold
// that one, its first and then its last certificate are tried, whose key must still prove the
// signature. The content's digests come from `content`, which computes those it does not know
// yet (the signer's digest and SHA-256) in one pass.
CmsVerification VerifyDetachedCms(std::span<const std::uint8_t> signature, ContentHashes& content);

struct CmsContentVerification {
  bool verified = false;
  Der content;      // the signed content (embedded in the message)
  Der contentType;  // DER of the encapsulated content type's object identifier
  Der signerCertificate;
  std::vector<Der> certificates;
  std::optional<std::int64_t> signingTime;
  CmsFailure failure = CmsFailure::kNone;  // why it did not verify
};

// A message that carries its content (CryptVerifyMessageSignature): signer 0 is checked with
// the certificate the SignerInfo names, and the content comes back. `content` is filled even
// when the signature does not verify, as long as the message can be read.
CmsContentVerification VerifyCmsWithContent(std::span<const std::uint8_t> message);

// The certificates of a PKCS #7 signed message in the order the message holds them; empty when
// it cannot be read.
std::vector<Der> CertificatesOfPkcs7(std::span<const std::uint8_t> message);

// The certificate that signer 0's SignerInfo names, when the message holds it.
std::optional<Der> SignerCertificateOfPkcs7(std::span<const std::uint8_t> message);

}  // namespace crypto
