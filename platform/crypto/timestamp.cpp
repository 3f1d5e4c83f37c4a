/*
 * Reads time-stamp tokens, alone or from inside a CMS signature. ReadSignatureTimestamp finds the
 * token among the first signer's unsigned attributes, passes its bytes to ReadTimestampToken, then
 * hashes that signer's signature value and compares it with the token's imprint. A token that
 * parses is returned even when its own signature or its imprint does not hold, so callers must
 * look at signatureVerified and stampsSignature before relying on the time.
 */
#include "platform/crypto/timestamp.h"

#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/objects.h>

#include "platform/crypto/asn1_time.h"
#include "platform/crypto/cms.h"
#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

namespace {

// The 0 for other digests makes ReadSignatureTimestamp skip the comparison, so stampsSignature
// stays false.
ALG_ID AlgorithmOfNid(int nid) {
  switch (nid) {
    case NID_sha1:
      return CALG_SHA1;
    case NID_sha256:
      return CALG_SHA_256;
    case NID_sha384:
      return CALG_SHA_384;
    case NID_sha512:
      return CALG_SHA_512;
    default:
      return 0;
  }
}

}  // namespace

std::optional<TimestampToken> ReadTimestampToken(std::span<const std::uint8_t> token) {
  CmsContentVerification message = VerifyCmsWithContent(token);
  if (message.content.empty() || message.contentType.empty()) return std::nullopt;
  const unsigned char* typeBytes = message.contentType.data();
  // The content type is itself a DER object identifier. d2i moves the pointer it is given, hence
  // the separate typeBytes.
  ASN1_OBJECT* type =
      d2i_ASN1_OBJECT(nullptr, &typeBytes, static_cast<long>(message.contentType.size()));
  const int typeNid = type ? OBJ_obj2nid(type) : NID_undef;
  ASN1_OBJECT_free(type);
  if (typeNid != NID_id_smime_ct_TSTInfo) {
    ERR_clear_error();
    return std::nullopt;
  }
  const unsigned char* p = message.content.data();
  TsTstInfoPtr info(d2i_TS_TST_INFO(nullptr, &p, static_cast<long>(message.content.size())));
  if (!info) {
    ERR_clear_error();
    return std::nullopt;
  }
  TimestampToken result;
  // A failed verification is recorded here and does not stop the reading.
  result.signatureVerified = message.verified;
  result.signatureFailure = message.failure;
  result.signerCertificate = std::move(message.signerCertificate);
  result.certificates = std::move(message.certificates);
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
  if (imprint) {
    const ASN1_OBJECT* oid = nullptr;
    X509_ALGOR_get0(&oid, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
    // An unknown algorithm gives 0, but the imprint's bytes are still copied below.
    result.imprintAlgorithm = oid ? AlgorithmOfNid(OBJ_obj2nid(oid)) : 0;
    const ASN1_OCTET_STRING* digest = TS_MSG_IMPRINT_get_msg(imprint);
    if (digest) {
      const unsigned char* data = ASN1_STRING_get0_data(digest);
      result.imprint.assign(data, data + ASN1_STRING_length(digest));
    }
  }
  result.genTime = Asn1TimeToUnix(TS_TST_INFO_get_time(info.get()));
  ERR_clear_error();
  return result;
}

std::optional<SignatureTimestamp> ReadSignatureTimestamp(std::span<const std::uint8_t> signature) {
  if (signature.empty() || signature.size() > static_cast<std::size_t>(INT32_MAX)) {
    return std::nullopt;
  }
  InitializeProviders();
  const unsigned char* p = signature.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(signature.size())));
  // The type is tested first because only signed data has signer infos. Each later step turns null
  // or -1 when the one before found nothing, so a single test further down covers them all.
  STACK_OF(CMS_SignerInfo)* signers =
      cms && OBJ_obj2nid(CMS_get0_type(cms.get())) == NID_pkcs7_signed
          ? CMS_get0_SignerInfos(cms.get())
          : nullptr;
  CMS_SignerInfo* signer =
      signers && sk_CMS_SignerInfo_num(signers) > 0 ? sk_CMS_SignerInfo_value(signers, 0) : nullptr;
  // Starting from -1 searches from the first attribute; a negative result means there is none.
  const int index =
      signer ? CMS_unsigned_get_attr_by_NID(signer, NID_id_smime_aa_timeStampToken, -1) : -1;
  X509_ATTRIBUTE* attribute = index >= 0 ? CMS_unsigned_get_attr(signer, index) : nullptr;
  const ASN1_TYPE* value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
  // This and the other get0 results point into cms, so they are not freed here and stay valid only
  // as long as cms lives.
  const ASN1_OCTET_STRING* signatureValue =
      signer ? CMS_SignerInfo_get0_signature(signer) : nullptr;
  ERR_clear_error();
  if (!value || value->type != V_ASN1_SEQUENCE || !signatureValue) return std::nullopt;

  // The attribute's value is the token's ContentInfo, whole.
  const ASN1_STRING* sequence = value->value.sequence;
  // For a SEQUENCE, OpenSSL keeps the full encoding with tag and length, so these bytes can be
  // parsed as a message by themselves.
  const std::span<const std::uint8_t> tokenBytes(
      ASN1_STRING_get0_data(sequence), static_cast<std::size_t>(ASN1_STRING_length(sequence)));
  std::optional<TimestampToken> token = ReadTimestampToken(tokenBytes);
  if (!token) return std::nullopt;
  SignatureTimestamp result{std::move(*token)};
  if (result.token.imprintAlgorithm != 0) {
    const std::span<const std::uint8_t> stamped(
        ASN1_STRING_get0_data(signatureValue),
        static_cast<std::size_t>(ASN1_STRING_length(signatureValue)));
    // The hash is taken over the signature value's contents, without the octet string's tag and
    // length. For a SHA-256 imprint, 32 bytes must match in length and value.
    const std::vector<std::uint8_t> digest = Digest(result.token.imprintAlgorithm, stamped);
    // The empty test keeps a digest that could not be computed from matching an empty imprint.
    result.stampsSignature = !digest.empty() && digest == result.token.imprint;
  }
  return result;
}

}  // namespace crypto
