#pragma once
// The checks of a PDF signature over its two byte ranges. Each reads the document itself by its
// path (streaming the ranges), returns an HRESULT and leaves a ByteRangeStatus; the dictionary
// reader picks the check by the field's sub-filter and turns the status into the verdict.
//
// Beside the verdict, every check whose signature holds also asks whether the signer is
// trusted (chain to a trusted root, valid at signing time) and writes that into the record's
// `trusted` and `trustProblem`, and names the certificate that proved it (`signerSubject`,
// `signerDisplayName`). Every check that reads the ranges notes where they end and how long the
// file is (`signedEnd`, `fileSize`).
//
// Each check comes in two forms: over a DocumentVerification, which the checks of one document
// share (the digests of identical ranges are made once, the trusted roots read once), and over
// a document path, for a check of its own.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/hash.h"
#include "platform/winapi/hresult.h"

class DocumentVerification;
struct SignatureFieldInfo;

// ByteRangeStatus values.
inline constexpr int kByteRangeMatch = 0;               // the signed bytes are unchanged
inline constexpr int kByteRangeMatchWithMoreBytes = 1;  // unchanged; the file goes on after c + d
inline constexpr int kByteRangeMismatch = 2;            // no match, or the check failed
inline constexpr int kByteRangeNotChecked = 4;

// The status of signed bytes found unchanged: 1 when the file goes on after the signed end.
inline constexpr int MatchStatus(std::int64_t fileSize, std::int64_t signedEnd) {
  return fileSize != signedEnd ? kByteRangeMatchWithMoreBytes : kByteRangeMatch;
}

// adbe.pkcs7.detached and ETSI.CAdES.detached: a detached CMS signature over the two ranges.
// S_OK with status 0, or 1 when the file goes on after c + d, when it holds; else E_FAIL with
// status 2 (status 4 when the ranges cannot be read from the record).
HRESULT VerifyPkcs7Detached(SignatureFieldInfo& record, DocumentVerification& document,
                            std::span<const std::uint8_t> signature, int& status);
HRESULT VerifyPkcs7Detached(SignatureFieldInfo& record, const std::filesystem::path& document,
                            std::span<const std::uint8_t> signature, int& status);

// adbe.pkcs7.sha1: a signed message whose content is the digest of the two ranges; the digest
// is compared by CompareByteRangeDigest. E_FAIL with status 4 when the message does not verify.
HRESULT VerifyPkcs7Sha1(SignatureFieldInfo& record, DocumentVerification& document,
                        std::span<const std::uint8_t> signature, int& status);
HRESULT VerifyPkcs7Sha1(SignatureFieldInfo& record, const std::filesystem::path& document,
                        std::span<const std::uint8_t> signature, int& status);

// Compares `signedDigest` (at least 20 bytes; its length picks SHA-1 for 20, SHA-512 for 64,
// else SHA-256) with the digest of the ranges, which goes into `documentHash` either way.
// Status 0, 1 (file longer than c + d) or 2; S_OK once the ranges were hashed.
HRESULT CompareByteRangeDigest(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> signedDigest, int& status);
HRESULT CompareByteRangeDigest(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> signedDigest, int& status);

// A bare RSA signature (a DER OCTET STRING) over the digest of the ranges, checked with the
// certificate's key for SHA-256, then SHA-1, then SHA-512. Status 0 or 1 and `documentHash` =
// the digest that verified; else status 2 and an empty `documentHash`.
HRESULT VerifyX509RsaSignature(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> certificate,
                               std::span<const std::uint8_t> signature, int& status);
HRESULT VerifyX509RsaSignature(SignatureFieldInfo& record, const std::filesystem::path& document,
                               std::span<const std::uint8_t> certificate,
                               std::span<const std::uint8_t> signature, int& status);

// adbe.x509.rsa_sha1 as the public PDF format writes it (no /Certsize): /Contents holds the
// PKCS #1 v1.5 signature value over the digest of the ranges, made with the key of the first of
// `certificates` (the dictionary's /Cert), as a DER OCTET STRING or bare: then exactly as long
// as the key's signatures, followed only by the zero bytes that fill the placeholder. SHA-1, as
// the name says, then SHA-256, SHA-384 and SHA-512, which the format allows as well; the
// signature names its digest's algorithm, so none is taken for another. The other certificates
// help chain the signer to a trusted root, judged as for every other kind. Status 0 or 1 and
// `documentHash` = the digest that verified; else E_FAIL with status 2 and an empty
// `documentHash` (a /Cert that is no certificate is reported as the other checks report it).
HRESULT VerifyX509RsaSha1(SignatureFieldInfo& record, DocumentVerification& document,
                          const std::vector<crypto::Der>& certificates,
                          std::span<const std::uint8_t> contents, int& status);

// One algorithm of VerifyX509RsaSignature, with the digest of the ranges already made.
HRESULT VerifyX509RsaSignatureWithHash(ALG_ID algorithm, SignatureFieldInfo& record,
                                       std::span<const std::uint8_t> certificate,
                                       std::span<const std::uint8_t> signature,
                                       const std::vector<std::uint8_t>& digest,
                                       std::int64_t fileSize, std::int64_t c, std::int64_t d,
                                       int& status);

// Checks `signature` (DER OCTET STRING) over `digest` with `certificate`'s key, PKCS #1 v1.5.
// Reports a certificate, key or decoding failure with "_VerifySHAFromSignatureContents_"; a
// signature that does not verify is E_FAIL without a report.
HRESULT VerifySHAFromSignatureContents(ALG_ID algorithm, const std::vector<std::uint8_t>& digest,
                                       SignatureFieldInfo& record,
                                       std::span<const std::uint8_t> certificate,
                                       std::span<const std::uint8_t> signature);

// The SHA-1 digest of the two ranges into `documentHash` (for the maker's DictionarySeal).
HRESULT HashByteRangeSha1(SignatureFieldInfo& record, DocumentVerification& document);
HRESULT HashByteRangeSha1(SignatureFieldInfo& record, const std::filesystem::path& document);

// ETSI.RFC3161: a document time stamp. The token's own signature must hold and its message
// imprint must equal the digest of the ranges (by the imprint's algorithm), which goes into
// `documentHash`. S_OK with status 0 or 1; else E_FAIL with status 2 (4 when the ranges cannot
// be read from the record).
HRESULT VerifyRfc3161Timestamp(SignatureFieldInfo& record, DocumentVerification& document,
                               std::span<const std::uint8_t> token, int& status);
