/*
 * Checks the RSA signature a pad made over its hashes, and tells afterwards which hashes that
 * signature covers. VerifyPadSignature rebuilds the signed data from the security mode, picks the
 * certificate, tries the scheme's verification and then judges the pad's certificate; its findings
 * go into the record. PadSignatureCovers reads back hash2Status, padSignatureExtent and
 * securityMode, so it is meaningful only after that call, with the same hash lengths.
 */
#include "verify/keys/pad_signature.h"

#include <string>
#include <vector>

#include "platform/crypto/cert_names.h"
#include "platform/crypto/certificate.h"
#include "platform/crypto/crypt_string.h"
#include "platform/crypto/error_codes.h"
#include "platform/crypto/hash.h"
#include "platform/crypto/pad_maker_trust.h"
#include "platform/crypto/rsa_raw_verify.h"
#include "platform/crypto/rsa_signature.h"
#include "platform/winapi/last_error.h"
#include "verify/error_reporting.h"
#include "verify/keys/document_hash.h"
#include "verify/keys/sd2_block_text.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

constexpr std::uint32_t kErrorInvalidData = 13;    // Base64 that does not decode
constexpr std::uint32_t kNteBadLen = 0x80090004u;  // hash value shorter than the digest

// Leaves hash2Status alone: the E_FAIL set at the start of VerifyPadSignature stands as the
// result.
void Fail(SignatureFieldInfo& record, std::uint32_t code, std::string_view api) {
  SetLastError(code);
  ReportCryptoError(record, kPadSignatureFunction, api);
}

// PKCS #1 v1.5 without identifier, or PSS, over all of the signed data.
void VerifyWithCng(SignatureFieldInfo& record, std::span<const std::uint8_t> certificate,
                   std::span<const std::uint8_t> signature, std::span<const std::uint8_t> data) {
  const std::vector<std::uint8_t> modulus = crypto::RsaModulusOfCertificate(certificate);
  // Starts as kFailed, so a certificate that yields no modulus ends as a failed check.
  crypto::CngVerifyStatus status = crypto::CngVerifyStatus::kFailed;
  if (!modulus.empty()) {
    if (record.rsaScheme == u"PSS") {
      const std::u16string_view mode = record.securityMode;
      const bool padMode = mode == u"COMBINATION" || mode == u"HASH1" || mode == u"HASH2";
      // In the three pad modes the digest follows the pad's own hash 1, otherwise the record's
      // general hash algorithm. A name other than the two tested below is taken as SHA-256.
      const std::u16string name =
          UpperAscii(padMode ? record.hash1Algorithm : record.hashAlgorithm);
      ALG_ID digest = CALG_SHA_256;
      std::size_t salt = 32;
      if (name == u"SHA1") {
        digest = CALG_SHA1;
        salt = 16;
      } else if (name == u"SHA512") {
        digest = CALG_SHA_512;
        salt = 64;
      }
      status = crypto::VerifyPssOverData(modulus, signature, data, digest, salt);
    } else {
      status = crypto::VerifyPkcs1WithoutOid(modulus, signature, data);
    }
  }
  switch (status) {
    case crypto::CngVerifyStatus::kValid:
      record.hash2Status = S_OK;
      break;
    case crypto::CngVerifyStatus::kInvalidParameter:
      record.hash2Status = kCngInvalidParameter;
      break;
    case crypto::CngVerifyStatus::kInvalidSignature:
      record.hash2Status = kCngInvalidSignature;
      break;
    case crypto::CngVerifyStatus::kFailed:
      break;  // E_FAIL, without a report
  }
  // The outcome travels in hash2Status alone; clearing the code keeps VerifyPadSignature from
  // adding an "UNKNOWN" report at its end.
  SetLastError(0);
}

void CheckPadMaker(SignatureFieldInfo& record, std::span<const std::uint8_t> certificate) {
  if (record.padMakerCertificateFolder.empty()) {
    // Without a folder there is nothing to compare with. This differs from kNotChecked, which
    // remains when the verification stops before reaching this function.
    record.padCertificateCheck = PadCertificateCheck::kNotVerified;
    return;
  }
  const crypto::PadMakerVerdict verdict =
      crypto::CheckPadMakerTrust(certificate, record.padMakerCertificateFolder);
  record.padCertificateCheck =
      verdict.trusted ? PadCertificateCheck::kTrusted : PadCertificateCheck::kUntrusted;
  record.padCertificateProblem = Utf8ToUtf16(verdict.problem);
}

}  // namespace

void VerifyPadSignature(SignatureFieldInfo& record, std::span<const std::uint8_t> rsaSignature,
                        std::span<const std::uint8_t> hash1, std::span<const std::uint8_t> hash2) {
  // Pessimistic defaults first: each early failure below simply leaves them in place.
  record.hash2Status = E_FAIL;
  record.padSignatureExtent = 0;
  record.padCertificateCheck = PadCertificateCheck::kNotChecked;
  record.padCertificateProblem.clear();
  if (rsaSignature.empty()) {
    record.hash2Status = E_INVALIDARG;
    return;
  }

  // The signed data by the mode.
  std::vector<std::uint8_t> data;
  const std::u16string mode = UpperAscii(record.securityMode);
  if (mode == u"COMBINATION") {
    // Hash 2 comes first, then hash 1. PadSignatureCovers counts on this order when it turns the
    // extent into covered hashes.
    data.assign(hash2.begin(), hash2.end());
    data.insert(data.end(), hash1.begin(), hash1.end());
  } else if (mode == u"HASH1") {
    data.assign(hash1.begin(), hash1.end());
  } else if (mode == u"HASH2") {
    data.assign(hash2.begin(), hash2.end());
  }

  // The hash object takes the digest's length from the start of the data; data shorter than
  // that (or none, for an unknown mode) cannot be its value.
  const ALG_ID algorithm = Hash1Algorithm(hash1.size());
  // The digest of no data serves only to learn the length; 0 means that no digest could be made.
  const std::size_t digestLength = crypto::Digest(algorithm, {}).size();
  if (data.size() < digestLength || digestLength == 0) {
    Fail(record, kNteBadLen, "_CryptSetHashParam_");
  } else {
    std::vector<std::uint8_t> certificate;
    bool haveCertificate = true;
    if (!record.padSigningCert.empty()) {
      record.padSigningCert = WithoutEscapedLineBreaks(record.padSigningCert);
      if (std::optional<std::vector<std::uint8_t>> der =
              crypto::CryptStringToBinaryBase64(std::u16string_view(record.padSigningCert))) {
        certificate = std::move(*der);
      } else {
        // A certificate that is given but cannot be decoded ends the check; the signer's
        // certificate stands in only when the field is empty.
        Fail(record, kErrorInvalidData, "_CryptStringToBinary_");
        haveCertificate = false;
      }
    } else {
      certificate = record.signerCertificate;
    }
    if (haveCertificate && !crypto::IsCertificate(certificate)) {
      Fail(record, crypto::kCryptEAsn1BadTag, "_CertCreateCertificateContext_");
      haveCertificate = false;
    }
    if (haveCertificate) {
      const std::u16string name = crypto::CertificateSimpleDisplayName(certificate);
      // Happens before the signature is checked, so the name is set whatever the outcome.
      if (!name.empty()) record.signer = name;
      std::optional<crypto::PublicKey> key = crypto::PublicKey::FromCertificate(certificate);
      // A certificate whose key has no RSA modulus is refused here, since each check below needs
      // one.
      if (!key || crypto::RsaModulusOfCertificate(certificate).empty()) {
        Fail(record, crypto::kNteBadAlgId, "_CryptImportPublicKeyInfo_");
      } else {
        const std::span<const std::uint8_t> hashValue(data.data(), digestLength);
        // The identifier check covers the digest-length start of the signed data only (in
        // COMBINATION mode hash 2); the CNG checks cover all of it.
        if (record.rsaScheme == u"PSS") {
          VerifyWithCng(record, certificate, rsaSignature, data);
          if (record.hash2Status == S_OK) record.padSignatureExtent = data.size();
        } else if (key->VerifyPkcs1Digest(algorithm, hashValue, rsaSignature)) {
          record.hash2Status = S_OK;
          // The extent records how many bytes were really proven. With two 32-byte hashes in
          // COMBINATION mode it is 32 here, but 64 after a successful VerifyWithCng.
          record.padSignatureExtent = digestLength;
        } else if (record.rsaScheme == u"NoOID" || record.rsaScheme == u"NoHashOID") {
          VerifyWithCng(record, certificate, rsaSignature, data);
          if (record.hash2Status == S_OK) record.padSignatureExtent = data.size();
        } else {
          Fail(record, crypto::kNteBadSignature, "_CryptVerifySignature_");
        }
        // Runs even when the signature was wrong, so the two verdicts are independent.
        CheckPadMaker(record, certificate);
      }
    }
  }

  if (GetLastError() != 0) ReportCryptoError(record, kPadSignatureFunction, "UNKNOWN");
}

PadSignatureCoverage PadSignatureCovers(const PadSecurityInfo& record, std::size_t hash1Length,
                                        std::size_t hash2Length) {
  PadSignatureCoverage covers;
  if (record.hash2Status != S_OK) return covers;
  const std::size_t extent = record.padSignatureExtent;
  const std::u16string mode = UpperAscii(record.securityMode);
  if (mode == u"COMBINATION") {
    covers.hash2 = hash2Length > 0 && extent >= hash2Length;
    // Hash 1 lies behind hash 2, so the extent must reach the end of both. With 32-byte hashes an
    // extent of 32 covers hash 2 only, and 64 covers both; an empty hash is never covered.
    covers.hash1 = hash1Length > 0 && extent >= hash2Length + hash1Length;
  } else if (mode == u"HASH1") {
    covers.hash1 = hash1Length > 0 && extent >= hash1Length;
  } else if (mode == u"HASH2") {
    covers.hash2 = hash2Length > 0 && extent >= hash2Length;
  }
  return covers;
}
