#include "platform/crypto/timestamp.h"

#include <openssl/err.h>
#include <openssl/objects.h>

#include "platform/crypto/asn1_time.h"
#include "platform/crypto/cms.h"
#include "platform/crypto/openssl_ptr.h"

namespace crypto {

using namespace detail;

namespace {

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
  result.signatureVerified = message.verified;
  result.signerCertificate = std::move(message.signerCertificate);
  result.certificates = std::move(message.certificates);
  TS_MSG_IMPRINT* imprint = TS_TST_INFO_get_msg_imprint(info.get());
  if (imprint) {
    const ASN1_OBJECT* oid = nullptr;
    X509_ALGOR_get0(&oid, nullptr, nullptr, TS_MSG_IMPRINT_get_algo(imprint));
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

}  // namespace crypto
