/*
 * Checks the digest or signature in a PDF signature record against the bytes its two ranges cover,
 * and judges the signer once that proof holds. A check parses the ranges, confirms that they lie
 * inside the file, takes digests of them from the shared DocumentVerification and compares these
 * with what the signature vouches for. Results travel three ways: the HRESULT, the status
 * out-parameter, and the record, which gathers the failure, hash, signer and trust fields. The
 * order matters: ReadableRanges must fill signedEnd and fileSize before MatchStatus or JudgeSigner
 * uses them. Trust is a separate answer, so a signature can hold while its signer is not trusted.
 * The overloads taking a path build a DocumentVerification for one call and forward to the others.
 */
#include "verify/signatures/byte_range_verification.h"

#include <algorithm>
#include <optional>

#include "platform/crypto/cert_names.h"
#include "platform/crypto/cms.h"
#include "platform/crypto/error_codes.h"
#include "platform/crypto/rsa_signature.h"
#include "platform/crypto/timestamp.h"
#include "platform/crypto/trust.h"
#include "platform/winapi/last_error.h"
#include "verify/error_reporting.h"
#include "verify/hex_text.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"
#include "verify/signatures/document_verification.h"
#include "verify/text_convert.h"

namespace {

constexpr const char* kVerifyShaFunction = "_VerifySHAFromSignatureContents_";

// The ranges of the record, or nothing when its /ByteRange is not four non-negative integers.
std::optional<ByteRanges> RangesOf(const SignatureFieldInfo& record) {
  // An absent /ByteRange is treated like a malformed one: both give nothing, which the detached
  // CMS and time stamp checks turn into kByteRangeNotChecked.
  if (record.byteRange.empty()) return std::nullopt;
  return ParseByteRange(record.byteRange);
}

// The ranges when they lie inside the file, noted in the record; nothing otherwise.
std::optional<ByteRanges> ReadableRanges(SignatureFieldInfo& record,
                                         DocumentVerification& document) {
  // Both fields are written after the bounds test, so ranges outside the file leave the record as
  // it was. With ranges 0 100 300 50 in a file of 400 bytes, signedEnd becomes 350 and fileSize
  // 400, and MatchStatus later gives 1, because 50 bytes follow the signed end.
  std::optional<ByteRanges> ranges = RangesOf(record);
  if (!ranges || !document.reader().Contains(*ranges)) return std::nullopt;
  record.signedEnd = ranges->end();
  record.fileSize = document.reader().fileSize();
  return ranges;
}

// Why a signed message did not verify, as the record says it.
SignatureFailure FailureOf(crypto::CmsFailure failure) {
  using crypto::CmsFailure;
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // one added later. A value that matches no case falls to the return below the switch and counts
  // as a mismatch, never as kNone.
  switch (failure) {
    case CmsFailure::kNone:
      return SignatureFailure::kNone;
    case CmsFailure::kUnreadable:
      return SignatureFailure::kUnreadableSignature;
    case CmsFailure::kNoSigner:
      return SignatureFailure::kNoSigner;
    case CmsFailure::kNoContent:
      return SignatureFailure::kNoEmbeddedDigest;
    case CmsFailure::kNoSignerCertificate:
      return SignatureFailure::kNoSignerCertificate;
    case CmsFailure::kUnsupportedDigest:
      return SignatureFailure::kUnsupportedAlgorithm;
    case CmsFailure::kContentUnreadable:
      return SignatureFailure::kUnreadableRanges;
    case CmsFailure::kNoMessageDigest:
      return SignatureFailure::kNoMessageDigest;
    case CmsFailure::kDigestMismatch:
      return SignatureFailure::kAttributeDigestMismatch;
    case CmsFailure::kSignatureMismatch:
      return SignatureFailure::kSignatureMismatch;
    case CmsFailure::kContentDigestMismatch:
      return SignatureFailure::kSignedDigestMismatch;
    case CmsFailure::kSignatureOrContent:
      return SignatureFailure::kSignatureOrBytes;
  }
  return SignatureFailure::kSignatureMismatch;
}

// Why a bare RSA value that verifies over none of the digests tried does not hold: made by the
// certificate's key over another digest, or not by that key.
SignatureFailure BareRsaFailure(const crypto::PublicKey& key, std::span<const std::uint8_t> value) {
  return key.OpensPkcs1Signature(value) ? SignatureFailure::kSignedDigestMismatch
                                        : SignatureFailure::kSignatureMismatch;
}

// Names the certificate that proved the signature.
void NameSigner(SignatureFieldInfo& record, std::span<const std::uint8_t> signer) {
  record.signerSubject = Utf8ToUtf16(crypto::CertificateSubject(signer));
  record.signerDisplayName = crypto::CertificateSimpleDisplayName(signer);
}

// The time of the time stamp inside a CMS signature, when it counts: its token's signature
// holds, it stamps this signature's value, and its authority is trusted. Otherwise nothing, and
// the record says why a time stamp that is there does not count.
std::optional<std::int64_t> SignatureTimestampTime(SignatureFieldInfo& record,
                                                   DocumentVerification& document,
                                                   std::span<const std::uint8_t> signature,
                                                   std::u16string& authority) {
  // An empty span is how the bare RSA checks say that there is no CMS message to look in. Like a
  // message without a time stamp, it returns before timestampProblem is touched, so an absent
  // stamp is not recorded as a problem.
  if (signature.empty()) return std::nullopt;
  const std::optional<crypto::SignatureTimestamp> stamp = crypto::ReadSignatureTimestamp(signature);
  if (!stamp) return std::nullopt;
  const crypto::TimestampToken& token = stamp->token;
  std::string problem;
  // The first test that fails supplies the one reason recorded. Trust is asked last because the
  // authority is judged at genTime, which must be known to exist before it is dereferenced.
  if (!token.signatureVerified) {
    problem = "its own signature does not hold";
  } else if (!stamp->stampsSignature) {
    problem = "it does not stamp this signature";
  } else if (!token.genTime) {
    problem = "it gives no time";
  } else {
    const crypto::TrustVerdict verdict = document.trust().CheckTimestampAuthority(
        token.signerCertificate, token.certificates, *token.genTime);
    if (verdict.trusted) {
      // The authority's name is written on this path alone, together with the time, so the caller
      // may use it exactly when a time comes back.
      authority = crypto::CertificateSimpleDisplayName(token.signerCertificate);
      return token.genTime;
    }
    problem = "its authority is not trusted: " + verdict.problem;
  }
  record.timestampProblem = Utf8ToUtf16(problem);
  return std::nullopt;
}

// The certificate that proved the signature: who it names, and whether it is trusted. It is
// judged at the earliest time that a valid time stamp vouches the signature existed by, the
// time stamp inside the signature (`signature`, a CMS message; empty for other kinds) or a
// document time stamp over this revision, else at the current time. The signature's own
// signingTime and the dictionary's /M are the signer's word, and are not taken.
void JudgeSigner(SignatureFieldInfo& record, DocumentVerification& document,
                 std::span<const std::uint8_t> signer,
                 const std::vector<crypto::Der>& intermediates,
                 std::span<const std::uint8_t> signature) {
  NameSigner(record, signer);
  std::u16string authority;
  if (const std::optional<std::int64_t> stamped =
          SignatureTimestampTime(record, document, signature, authority)) {
    record.trustTimeSource = TrustTime::kSignatureTimestamp;
    record.trustTime = stamped;
    record.trustTimeAuthority = std::move(authority);
  }
  // Relies on signedEnd, so ReadableRanges must have succeeded on this record first. The
  // comparison is strict: with a signature time stamp at 1000, a document time stamp at 900
  // replaces it, while one at 1000 leaves the signature's own stamp as the source. Time, source
  // and authority change together so that they describe the same stamp.
  if (const DocumentVerification::Timestamp* stamp =
          document.EarliestTimestampCovering(record.signedEnd)) {
    if (!record.trustTime || stamp->time < *record.trustTime) {
      record.trustTimeSource = TrustTime::kDocumentTimestamp;
      record.trustTime = stamp->time;
      record.trustTimeAuthority = stamp->authority;
    }
  }
  // The verdict goes into the record and nowhere else. An untrusted signer changes neither the
  // status nor the HRESULT of the check that called this.
  const crypto::TrustVerdict verdict =
      document.trust().Check(signer, intermediates, record.trustTime);
  record.trusted = verdict.trusted;
  record.trustProblem = Utf8ToUtf16(verdict.problem);
}

}  // namespace

HRESULT VerifyPkcs7Detached(SignatureFieldInfo& record, DocumentVerification& document,
                            std::span<const std::uint8_t> signature, int& status) {
  // The status is set ahead of each step that can return, so an early exit already carries the
  // right value: 4 while the ranges are unparsed, 2 from then on. That is why RangesOf is called
  // here although ReadableRanges parses the text again; the second call alone could not tell
  // malformed ranges from ranges outside the file.
  status = kByteRangeNotChecked;
  if (!RangesOf(record)) return E_FAIL;
  status = kByteRangeMismatch;
  // A document that cannot be read, or ranges beyond its end, prove nothing about it.
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  if (!ranges) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }

  const crypto::CmsVerification result =
      crypto::VerifyDetachedCms(signature, document.Hashes(*ranges));
  if (!result.verified) {
    record.failure = FailureOf(result.failure);
    return E_FAIL;
  }
  // Reached once the message has verified over the ranges, so what remains is whether the file
  // continues. A signed end of 800 in a file of 1000 bytes gives 1, and a signed end of 1000 gives
  // 0.
  status = MatchStatus(record.fileSize, record.signedEnd);
  JudgeSigner(record, document, result.signerCertificate, result.certificates, signature);
  return S_OK;
}

// Proof comes in two links: the CMS signature covers its embedded content, and that content must
// equal the digest of the ranges. The message is verified first, since an embedded digest means
// nothing until its signature holds; if it fails, the ranges are not read and the status stays at
// 4.
HRESULT VerifyPkcs7Sha1(SignatureFieldInfo& record, DocumentVerification& document,
                        std::span<const std::uint8_t> signature, int& status) {
  status = kByteRangeNotChecked;
  const crypto::CmsContentVerification message = crypto::VerifyCmsWithContent(signature);
  if (!message.verified) {
    record.failure = FailureOf(message.failure);
    return E_FAIL;
  }
  const HRESULT result = CompareByteRangeDigest(record, document, message.content, status);
  // S_OK from CompareByteRangeDigest means that the ranges were hashed, not that they matched, so
  // the status has to be tested too. A differing digest arrives here as S_OK with status 2, and
  // the signer is then neither named nor judged.
  if (result >= 0 && status <= kByteRangeMatchWithMoreBytes) {
    JudgeSigner(record, document, message.signerCertificate, message.certificates, signature);
  }
  return result;
}

// Callers must read the status as well as the HRESULT, because differing digests still return
// S_OK. The signer is not judged here, as a digest alone names nobody.
HRESULT CompareByteRangeDigest(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> signedDigest, int& status) {
  status = kByteRangeMismatch;
  // 20 bytes is the length of a SHA-1 digest, the shortest one compared here.
  if (signedDigest.size() < 20) {
    record.failure = SignatureFailure::kNoEmbeddedDigest;
    return E_FAIL;
  }
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  if (!ranges) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }

  // Lengths other than 20 and 64 keep SHA-256. A 48-byte value is therefore compared with a
  // 32-byte digest, fails the size test below and ends as a mismatch rather than as an unsupported
  // algorithm.
  ALG_ID algorithm = CALG_SHA_256;
  if (signedDigest.size() == 20) algorithm = CALG_SHA1;
  if (signedDigest.size() == 64) algorithm = CALG_SHA_512;
  const std::vector<std::uint8_t> digest = document.Hashes(*ranges).Digest(algorithm);
  if (digest.empty()) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }
  // The size test must come first: std::equal gets no end for its second range and would read
  // digest.size() bytes from signedDigest. For a 24-byte value the digest has 32 bytes, so the
  // comparison would run 8 bytes past its end.
  if (digest.size() == signedDigest.size() &&
      std::equal(digest.begin(), digest.end(), signedDigest.begin())) {
    status = MatchStatus(record.fileSize, record.signedEnd);
  } else {
    record.failure = SignatureFailure::kEmbeddedDigestMismatch;
  }
  record.documentHash = BytesToHexText(digest);
  return S_OK;
}

HRESULT VerifyX509RsaSignature(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> certificate,
                               std::span<const std::uint8_t> signature, int& status) {
  status = kByteRangeMismatch;
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  // Unreadable ranges take precedence when both inputs are bad, since the failure names a missing
  // certificate only if the ranges were found.
  if (!ranges || certificate.empty()) {
    record.failure =
        ranges ? SignatureFailure::kUnreadableCertificate : SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }

  static constexpr ALG_ID kOrder[] = {CALG_SHA_256, CALG_SHA1, CALG_SHA_512};
  crypto::ContentHashes& hashes = document.Hashes(*ranges);
  // All three digests are requested together before the loop, so a failure to read the ranges ends
  // the check before any signature is tried.
  if (!hashes.Compute(kOrder)) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }
  HRESULT result = E_FAIL;
  for (ALG_ID algorithm : kOrder) {
    const std::vector<std::uint8_t> digest = hashes.Digest(algorithm);
    if (digest.empty()) {
      record.failure = SignatureFailure::kUnreadableRanges;
      return E_FAIL;
    }
    // A failed attempt leaves its reason in record.failure and clears documentHash, and a later
    // success resets both. For a signature made over SHA-1, the SHA-256 attempt records a digest
    // mismatch, then the SHA-1 attempt sets kNone and stores its own hash. Failed attempts do not
    // write the status, so it stays at 2.
    result = VerifyX509RsaSignatureWithHash(algorithm, record, certificate, signature, digest,
                                            record.fileSize, ranges->c, ranges->d, status);
    // Stopping here keeps the result: another attempt with a different algorithm would fail,
    // overwrite the failure and clear the hash that verified.
    if (result >= 0) break;
  }
  // A bare RSA value carries no certificates and no time stamp of its own, hence the two empty
  // arguments. The signer is judged at the time of a covering document time stamp, or else at the
  // current time.
  if (result >= 0) JudgeSigner(record, document, certificate, {}, {});
  return result;
}

HRESULT VerifyX509RsaSha1(SignatureFieldInfo& record, DocumentVerification& document,
                          const std::vector<crypto::Der>& certificates,
                          std::span<const std::uint8_t> contents, int& status) {
  status = kByteRangeMismatch;
  // Cleared up front so that every failing exit below leaves no hash from an earlier check; it is
  // filled again where a value verifies.
  record.documentHash.clear();
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  if (!ranges || certificates.empty()) {
    record.failure =
        ranges ? SignatureFailure::kUnreadableCertificate : SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }
  const std::optional<crypto::PublicKey> key =
      crypto::PublicKey::FromCertificate(certificates.front());
  // ReportCryptoError takes no error code as an argument, so the code is set through SetLastError
  // immediately before the call. Keep the two adjacent, as a system call in between could replace
  // the code.
  if (!key) {
    record.failure = SignatureFailure::kUnreadableCertificate;
    SetLastError(crypto::kCryptEAsn1BadTag);
    ReportCryptoError(record, "_VerifyX509RsaSha1_", "_CertCreateCertificateContext_");
    return E_FAIL;
  }

  // The value's two forms. A bare value is the key's length exactly: RSA writes every
  // signature at that length, and nothing but the placeholder's zeros may follow it.
  const std::size_t size = key->SignatureSize();
  // Both readings are collected instead of choosing one, because the bytes do not say which form
  // was used; the key decides later. For a 2048-bit key the size is 256, so 512 bytes of contents
  // qualify as bare when the last 256 are zero, and a DER string qualifies when its payload is
  // exactly 256 bytes.
  std::vector<std::vector<std::uint8_t>> values;
  if (std::optional<std::vector<std::uint8_t>> octets = crypto::DecodeOctetString(contents);
      octets && octets->size() == size) {
    values.push_back(std::move(*octets));
  }
  // The size tests guard the iterator arithmetic: begin() + size is valid only if the contents are
  // that long. Without size > 0, a key reporting no size would let empty or all-zero contents
  // through as an empty value.
  if (size > 0 && contents.size() >= size &&
      std::all_of(contents.begin() + static_cast<std::ptrdiff_t>(size), contents.end(),
                  [](std::uint8_t b) { return b == 0; })) {
    values.emplace_back(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(size));
  }
  // Contents that fit neither form end here, before any of the document is hashed.
  if (values.empty()) {
    record.failure = SignatureFailure::kUnreadableSignature;
    return E_FAIL;
  }

  // SHA-1 alone first, as nearly every such signature is made; the others in one more pass.
  static constexpr ALG_ID kFirst[] = {CALG_SHA1};
  static constexpr ALG_ID kOthers[] = {CALG_SHA_256, CALG_SHA_384, CALG_SHA_512};
  crypto::ContentHashes& hashes = document.Hashes(*ranges);
  const std::span<const ALG_ID> passes[] = {kFirst, kOthers};
  for (std::span<const ALG_ID> algorithms : passes) {
    if (!hashes.Compute(algorithms)) {
      record.failure = SignatureFailure::kUnreadableRanges;
      return E_FAIL;
    }
    for (ALG_ID algorithm : algorithms) {
      const std::vector<std::uint8_t> digest = hashes.Digest(algorithm);
      for (const std::vector<std::uint8_t>& value : values) {
        // A missing digest skips the attempt instead of ending the check. The algorithm is passed
        // along with the digest because a PKCS #1 v1.5 signature encodes both.
        if (digest.empty() || !key->VerifyPkcs1Digest(algorithm, digest, value)) continue;
        status = MatchStatus(record.fileSize, record.signedEnd);
        record.documentHash = BytesToHexText(digest);
        // The signer's own certificate is left out, since JudgeSigner receives it separately. The
        // emptiness test above makes begin() + 1 valid; with a single certificate the chain is
        // simply empty.
        const std::vector<crypto::Der> chain(certificates.begin() + 1, certificates.end());
        JudgeSigner(record, document, certificates.front(), chain, {});
        return S_OK;
      }
    }
  }
  // Made by the certificate's key over another digest (the signed bytes changed), or not by
  // that key.
  record.failure = SignatureFailure::kSignatureMismatch;
  // With two candidate values, one that the key opens is enough to report changed bytes. The loop
  // sets only the more specific reason, so the order of the values does not matter.
  for (const std::vector<std::uint8_t>& value : values) {
    if (BareRsaFailure(*key, value) == SignatureFailure::kSignedDigestMismatch) {
      record.failure = SignatureFailure::kSignedDigestMismatch;
    }
  }
  return E_FAIL;
}

// Status is written on success alone, so the caller must set its failing value beforehand. The
// signed end is computed from c and d rather than read from the record: c = 300 and d = 50 in a
// file of 350 bytes gives status 0.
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
    status = MatchStatus(fileSize, c + d);
    record.documentHash = BytesToHexText(digest);
  } else {
    // Keeps documentHash tied to a digest that verified, so a failed attempt cannot leave one from
    // an earlier call.
    record.documentHash.clear();
  }
  return result;
}

HRESULT VerifySHAFromSignatureContents(ALG_ID algorithm, const std::vector<std::uint8_t>& digest,
                                       SignatureFieldInfo& record,
                                       std::span<const std::uint8_t> certificate,
                                       std::span<const std::uint8_t> signature) {
  // Tested apart from the key import below so that the two faults get different error codes: bytes
  // that are no certificate report a bad ASN.1 tag, while a certificate whose key cannot be used
  // reports a bad key.
  if (!crypto::IsCertificate(certificate)) {
    record.failure = SignatureFailure::kUnreadableCertificate;
    SetLastError(crypto::kCryptEAsn1BadTag);
    ReportCryptoError(record, kVerifyShaFunction, "_CertCreateCertificateContext_");
    return E_FAIL;
  }
  std::optional<crypto::PublicKey> key = crypto::PublicKey::FromCertificate(certificate);
  if (!key) {
    record.failure = SignatureFailure::kUnreadableCertificate;
    SetLastError(crypto::kNteBadKey);
    ReportCryptoError(record, kVerifyShaFunction, "_CryptImportPublicKeyInfo_");
    return E_FAIL;
  }
  const std::optional<std::vector<std::uint8_t>> octets = crypto::DecodeOctetString(signature);
  // The DER OCTET STRING is the one form accepted here. A bare value that does not decode as one
  // stops at this point, unlike in VerifyX509RsaSha1, which tries both forms.
  if (!octets) {
    record.failure = SignatureFailure::kUnreadableSignature;
    SetLastError(crypto::kCryptEAsn1BadTag);
    ReportCryptoError(record, kVerifyShaFunction, "_CryptDecodeObjectEx_");
    return E_FAIL;
  }
  if (key->VerifyPkcs1Digest(algorithm, digest, *octets)) {
    // Resets the reason that an attempt with another algorithm may have left in the same record.
    record.failure = SignatureFailure::kNone;
    return S_OK;
  }
  record.failure = BareRsaFailure(*key, *octets);
  return E_FAIL;
}

// Leaves the digest as hex text in documentHash, the field VerifySeal compares its decrypted 20
// bytes with, so it has to run before that comparison. On failure the field keeps its former
// content and no failure reason is set; the HRESULT is the only sign.
HRESULT HashByteRangeSha1(SignatureFieldInfo& record, DocumentVerification& document) {
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  if (!ranges) return E_FAIL;
  const std::vector<std::uint8_t> digest = document.Hashes(*ranges).Digest(CALG_SHA1);
  if (digest.empty()) return E_FAIL;
  record.documentHash = BytesToHexText(digest);
  return S_OK;
}

HRESULT VerifyRfc3161Timestamp(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> token, int& status) {
  status = kByteRangeNotChecked;
  if (!RangesOf(record)) return E_FAIL;
  status = kByteRangeMismatch;
  const std::optional<ByteRanges> ranges = ReadableRanges(record, document);
  if (!ranges) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }
  const std::optional<crypto::TimestampToken> stamp = crypto::ReadTimestampToken(token);
  // An imprint algorithm of 0 marks a token that was read but names a digest this code cannot
  // make, so it is reported as unsupported rather than unreadable.
  if (!stamp || stamp->imprintAlgorithm == 0) {
    record.failure =
        stamp ? SignatureFailure::kUnsupportedAlgorithm : SignatureFailure::kUnreadableSignature;
    return E_FAIL;
  }
  const std::vector<std::uint8_t> digest = document.Hashes(*ranges).Digest(stamp->imprintAlgorithm);
  if (digest.empty()) {
    record.failure = SignatureFailure::kUnreadableRanges;
    return E_FAIL;
  }
  // Stored before the token is judged, so the record shows the document's digest even when the
  // signature or the imprint fails afterwards.
  record.documentHash = BytesToHexText(digest);
  // The token's signature comes before its imprint, because an imprint that nobody validly signed
  // proves nothing about the document.
  if (!stamp->signatureVerified) {
    record.failure = FailureOf(stamp->signatureFailure);
    return E_FAIL;
  }
  // Comparing vectors also compares their lengths, so an imprint that is too short or too long is
  // a mismatch.
  if (digest != stamp->imprint) {
    record.failure = SignatureFailure::kImprintMismatch;
    return E_FAIL;
  }
  status = MatchStatus(record.fileSize, record.signedEnd);
  // The stamp's authority is what vouches for its time: judged now and at that time.
  NameSigner(record, stamp->signerCertificate);
  record.trustTimeSource = TrustTime::kOwnTime;
  // JudgeSigner is not used, as a time stamp is judged as an authority at its own time. A token
  // without a time gets a ready-made untrusted verdict; the status and S_OK stand, since the bytes
  // are still proved unchanged.
  const crypto::TrustVerdict authority =
      stamp->genTime ? document.trust().CheckTimestampAuthority(
                           stamp->signerCertificate, stamp->certificates, *stamp->genTime)
                     : crypto::TrustVerdict{false, "the time stamp gives no time"};
  record.trusted = authority.trusted;
  record.trustProblem = Utf8ToUtf16(authority.problem);
  // The time is published only if its authority is trusted, so a reader of timestampTime need not
  // check the trust fields again.
  if (authority.trusted) record.timestampTime = stamp->genTime;
  return S_OK;
}

// The same checks over a document of their own.

HRESULT VerifyPkcs7Detached(SignatureFieldInfo& record, const std::filesystem::path& document,
                            std::span<const std::uint8_t> signature, int& status) {
  // The record's trustStoreFolder must be set before the call, because the trust checks are built
  // from it. The local object's type selects the overload above, so this does not call itself, and
  // its digests are gone on return; use the shared form for several checks of one document.
  DocumentVerification verification(document, record.trustStoreFolder);
  return VerifyPkcs7Detached(record, verification, signature, status);
}

HRESULT VerifyPkcs7Sha1(SignatureFieldInfo& record, const std::filesystem::path& document,
                        std::span<const std::uint8_t> signature, int& status) {
  DocumentVerification verification(document, record.trustStoreFolder);
  return VerifyPkcs7Sha1(record, verification, signature, status);
}

HRESULT CompareByteRangeDigest(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> signedDigest, int& status) {
  DocumentVerification verification(document, record.trustStoreFolder);
  return CompareByteRangeDigest(record, verification, signedDigest, status);
}

HRESULT VerifyX509RsaSignature(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> certificate,
                               std::span<const std::uint8_t> signature, int& status) {
  DocumentVerification verification(document, record.trustStoreFolder);
  return VerifyX509RsaSignature(record, verification, certificate, signature, status);
}

HRESULT HashByteRangeSha1(SignatureFieldInfo& record, const std::filesystem::path& document) {
  DocumentVerification verification(document, record.trustStoreFolder);
  return HashByteRangeSha1(record, verification);
}
