#include "verify/byte_range_verification.h"

#include <optional>

#include "platform/crypto/cms.h"
#include "platform/crypto/error_codes.h"
#include "platform/crypto/rsa_signature.h"
#include "platform/crypto/timestamp.h"
#include "platform/crypto/trust.h"
#include "platform/winapi/last_error.h"
#include "verify/byte_range.h"
#include "verify/error_reporting.h"
#include "verify/hex_text.h"
#include "verify/pdf_date.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

constexpr const char* kVerifyShaFunction = "_VerifySHAFromSignatureContents_";

// The ranges of the record, or nothing when its /ByteRange is not four non-negative integers.
std::optional<ByteRanges> RangesOf(const SignatureFieldInfo& record) {
  if (record.byteRange.empty()) return std::nullopt;
  return ParseByteRange(record.byteRange);
}

int MatchStatus(const ByteRangeReader& reader, const ByteRanges& ranges) {
  return reader.fileSize() != ranges.end() ? kByteRangeMatchWithMoreBytes : kByteRangeMatch;
}

// Digests of the two ranges for several algorithms in one pass over the file; empty digests
// when the ranges cannot be read.
std::vector<std::vector<std::uint8_t>> DigestRanges(ByteRangeReader& reader,
                                                    const ByteRanges& ranges,
                                                    std::initializer_list<ALG_ID> algorithms) {
  std::vector<std::unique_ptr<crypto::HashObject>> hashes;
  for (ALG_ID algorithm : algorithms) hashes.push_back(crypto::HashObject::Create(algorithm));
  bool ok = true;
  for (const auto& hash : hashes) ok = ok && hash != nullptr;
  ok = ok && reader.Feed(ranges, [&](const std::uint8_t* data, std::size_t length) {
    for (const auto& hash : hashes) ok = hash->HashData(data, length) && ok;
  });
  std::vector<std::vector<std::uint8_t>> digests(hashes.size());
  if (!ok) return digests;
  for (std::size_t i = 0; i < hashes.size(); ++i) digests[i] = hashes[i]->Finish();
  return digests;
}

// Signing time for the trust check: the signature's own time, else the dictionary's /M, else
// now.
std::optional<std::int64_t> TrustTime(const SignatureFieldInfo& record,
                                      std::optional<std::int64_t> signatureTime) {
  if (signatureTime) return signatureTime;
  return ParsePdfDate(record.signingTime);
}

void JudgeTrust(SignatureFieldInfo& record, std::span<const std::uint8_t> signer,
                const std::vector<crypto::Der>& intermediates,
                std::optional<std::int64_t> signatureTime) {
  const crypto::TrustVerdict verdict = crypto::CheckCertificateTrust(
      signer, intermediates, TrustTime(record, signatureTime), record.trustStoreFolder);
  record.trusted = verdict.trusted;
  record.trustProblem = Utf8ToUtf16(verdict.problem);
}

}  // namespace

HRESULT VerifyPkcs7Detached(SignatureFieldInfo& record, const std::filesystem::path& document,
                            std::span<const std::uint8_t> signature, int& status) {
  status = kByteRangeNotChecked;
  const std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges) return E_FAIL;
  ByteRangeReader reader(document);
  status = kByteRangeMismatch;
  // A document that cannot be read, or ranges beyond its end, prove nothing about it.
  if (!reader.Contains(*ranges)) return E_FAIL;

  const crypto::CmsVerification result =
      crypto::VerifyDetachedCms(signature, reader.Feeder(*ranges));
  if (!result.verified) return E_FAIL;
  status = kByteRangeMatch;
  JudgeTrust(record, result.signerCertificate, result.certificates, result.signingTime);
  return S_OK;
}

HRESULT VerifyPkcs7Sha1(SignatureFieldInfo& record, const std::filesystem::path& document,
                        std::span<const std::uint8_t> signature, int& status) {
  status = kByteRangeNotChecked;
  const crypto::CmsContentVerification message = crypto::VerifyCmsWithContent(signature);
  if (!message.verified) return E_FAIL;
  const HRESULT result = CompareByteRangeDigest(record, document, message.content, status);
  if (result >= 0 && status <= kByteRangeMatchWithMoreBytes) {
    JudgeTrust(record, message.signerCertificate, message.certificates, message.signingTime);
  }
  return result;
}

HRESULT CompareByteRangeDigest(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> signedDigest, int& status) {
  status = kByteRangeMismatch;
  if (signedDigest.size() < 20) return E_FAIL;
  const std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges) return E_FAIL;
  ByteRangeReader reader(document);
  if (!reader.Contains(*ranges)) return E_FAIL;

  ALG_ID algorithm = CALG_SHA_256;
  if (signedDigest.size() == 20) algorithm = CALG_SHA1;
  if (signedDigest.size() == 64) algorithm = CALG_SHA_512;
  const std::vector<std::uint8_t> digest = DigestRanges(reader, *ranges, {algorithm})[0];
  if (digest.empty()) return E_FAIL;
  if (digest.size() == signedDigest.size() &&
      std::equal(digest.begin(), digest.end(), signedDigest.begin())) {
    status = MatchStatus(reader, *ranges);
  }
  record.documentHash = BytesToHexText(digest);
  return S_OK;
}

HRESULT VerifyX509RsaSignature(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> certificate,
                               std::span<const std::uint8_t> signature, int& status) {
  status = kByteRangeMismatch;
  const std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges) return E_FAIL;
  ByteRangeReader reader(document);
  if (!reader.Contains(*ranges) || certificate.empty()) return E_FAIL;

  static constexpr ALG_ID kOrder[] = {CALG_SHA_256, CALG_SHA1, CALG_SHA_512};
  const auto digests = DigestRanges(reader, *ranges, {kOrder[0], kOrder[1], kOrder[2]});
  HRESULT result = E_FAIL;
  for (std::size_t i = 0; i < std::size(kOrder); ++i) {
    if (digests[i].empty()) return E_FAIL;
    result = VerifyX509RsaSignatureWithHash(kOrder[i], record, certificate, signature, digests[i],
                                            reader.fileSize(), ranges->c, ranges->d, status);
    if (result >= 0) break;
  }
  if (result >= 0) JudgeTrust(record, certificate, {}, std::nullopt);
  return result;
}

HRESULT VerifyX509RsaSignatureWithHash(ALG_ID algorithm, SignatureFieldInfo& record,
                                       std::span<const std::uint8_t> certificate,
                                       std::span<const std::uint8_t> signature,
                                       const std::vector<std::uint8_t>& digest,
                                       std::int64_t fileSize, std::int64_t c, std::int64_t d,
                                       int& status) {
  if (digest.empty()) return E_FAIL;
  const HRESULT result =
      VerifySHAFromSignatureContents(algorithm, digest, record, certificate, signature);
  if (result >= 0) {
    status = fileSize != c + d ? kByteRangeMatchWithMoreBytes : kByteRangeMatch;
    record.documentHash = BytesToHexText(digest);
  } else {
    record.documentHash.clear();
  }
  return result;
}

HRESULT VerifySHAFromSignatureContents(ALG_ID algorithm, const std::vector<std::uint8_t>& digest,
                                       SignatureFieldInfo& record,
                                       std::span<const std::uint8_t> certificate,
                                       std::span<const std::uint8_t> signature) {
  if (!crypto::IsCertificate(certificate)) {
    SetLastError(crypto::kCryptEAsn1BadTag);
    ReportCryptoError(record, kVerifyShaFunction, "_CertCreateCertificateContext_");
    return E_FAIL;
  }
  std::optional<crypto::PublicKey> key = crypto::PublicKey::FromCertificate(certificate);
  if (!key) {
    SetLastError(crypto::kNteBadKey);
    ReportCryptoError(record, kVerifyShaFunction, "_CryptImportPublicKeyInfo_");
    return E_FAIL;
  }
  const std::optional<std::vector<std::uint8_t>> octets = crypto::DecodeOctetString(signature);
  if (!octets) {
    SetLastError(crypto::kCryptEAsn1BadTag);
    ReportCryptoError(record, kVerifyShaFunction, "_CryptDecodeObjectEx_");
    return E_FAIL;
  }
  return key->VerifyPkcs1Digest(algorithm, digest, *octets) ? S_OK : E_FAIL;
}

HRESULT HashByteRangeSha1(SignatureFieldInfo& record, const std::filesystem::path& document) {
  const std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges) return E_FAIL;
  ByteRangeReader reader(document);
  if (!reader.Contains(*ranges)) return E_FAIL;
  const std::vector<std::uint8_t> digest = DigestRanges(reader, *ranges, {CALG_SHA1})[0];
  if (digest.empty()) return E_FAIL;
  record.documentHash = BytesToHexText(digest);
  return S_OK;
}

HRESULT VerifyRfc3161Timestamp(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> token, int& status) {
  status = kByteRangeNotChecked;
  const std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges) return E_FAIL;
  status = kByteRangeMismatch;
  ByteRangeReader reader(document);
  if (!reader.Contains(*ranges)) return E_FAIL;
  const std::optional<crypto::TimestampToken> stamp = crypto::ReadTimestampToken(token);
  if (!stamp || stamp->imprintAlgorithm == 0) return E_FAIL;
  const std::vector<std::uint8_t> digest =
      DigestRanges(reader, *ranges, {stamp->imprintAlgorithm})[0];
  if (digest.empty()) return E_FAIL;
  record.documentHash = BytesToHexText(digest);
  if (!stamp->signatureVerified || digest != stamp->imprint) return E_FAIL;
  status = MatchStatus(reader, *ranges);
  JudgeTrust(record, stamp->signerCertificate, stamp->certificates, stamp->genTime);
  return S_OK;
}
