#include "platform/crypto/cms.h"

#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>

#include <ctime>

#include "platform/crypto/asn1_time.h"
#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"
#include "platform/crypto/rsa_signature.h"

namespace crypto {

using namespace detail;

namespace {

CmsPtr ParseSignedData(std::span<const std::uint8_t> bytes) {
  InitializeProviders();
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  const unsigned char* p = bytes.data();
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(bytes.size())));
  if (cms && OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed) cms.reset();
  ERR_clear_error();
  return cms;
}

Der ToDer(X509* certificate) {
  unsigned char* out = nullptr;
  const int length = i2d_X509(certificate, &out);
  if (length <= 0) return {};
  Der der(out, out + length);
  OPENSSL_free(out);
  return der;
}

std::vector<Der> AllDer(STACK_OF(X509) * certificates) {
  std::vector<Der> result;
  for (int i = 0; certificates && i < sk_X509_num(certificates); ++i) {
    result.push_back(ToDer(sk_X509_value(certificates, i)));
  }
  return result;
}

CMS_SignerInfo* FirstSigner(CMS_ContentInfo* cms) {
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms);
  if (!signers || sk_CMS_SignerInfo_num(signers) < 1) return nullptr;
  return sk_CMS_SignerInfo_value(signers, 0);
}

X509* NamedSigner(CMS_SignerInfo* signer, STACK_OF(X509) * certificates) {
  for (int i = 0; certificates && i < sk_X509_num(certificates); ++i) {
    X509* candidate = sk_X509_value(certificates, i);
    if (CMS_SignerInfo_cert_cmp(signer, candidate) == 0) return candidate;
  }
  return nullptr;
}

std::optional<std::int64_t> SigningTimeOf(CMS_SignerInfo* signer) {
  const int index = CMS_signed_get_attr_by_NID(signer, NID_pkcs9_signingTime, -1);
  if (index < 0) return std::nullopt;
  X509_ATTRIBUTE* attribute = CMS_signed_get_attr(signer, index);
  ASN1_TYPE* value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
  if (!value || (value->type != V_ASN1_UTCTIME && value->type != V_ASN1_GENERALIZEDTIME)) {
    return std::nullopt;
  }
  return Asn1TimeToUnix(value->value.utctime);
}

// The digest algorithm that signer's SignerInfo names; null when this library has none.
const EVP_MD* SignerDigest(CMS_SignerInfo* signer) {
  X509_ALGOR* digestAlgorithm = nullptr;
  CMS_SignerInfo_get0_algs(signer, nullptr, nullptr, &digestAlgorithm, nullptr);
  if (!digestAlgorithm) return nullptr;
  const ASN1_OBJECT* oid = nullptr;
  X509_ALGOR_get0(&oid, nullptr, nullptr, digestAlgorithm);
  return oid ? EVP_get_digestbyobj(oid) : nullptr;
}

// A message-digest BIO for `md` holding `state` (the content already hashed); the CMS
// functions find the digest in it as they would in their own BIO chain.
BioPtr DigestBioWith(const EVP_MD* md, const EVP_MD_CTX* state) {
  if (!md || !state) return nullptr;
  BioPtr bio(BIO_new(BIO_f_md()));
  EVP_MD_CTX* context = nullptr;
  if (!bio || BIO_set_md(bio.get(), md) != 1 || BIO_get_md_ctx(bio.get(), &context) != 1 ||
      EVP_MD_CTX_copy_ex(context, state) != 1) {
    return nullptr;
  }
  return bio;
}

// A message-digest BIO for `md`, ready to take the content.
BioPtr DigestBioFor(const EVP_MD* md) {
  if (!md) return nullptr;
  BioPtr bio(BIO_new(BIO_f_md()));
  if (!bio || BIO_set_md(bio.get(), md) != 1) return nullptr;
  return bio;
}

EVP_MD_CTX* ContextOf(BIO* digestBio) {
  EVP_MD_CTX* context = nullptr;
  if (!digestBio || BIO_get_md_ctx(digestBio, &context) != 1) return nullptr;
  return context;
}

// Whether the signature value of a SignerInfo without signed attributes opens with
// `certificate`'s key as a PKCS #1 v1.5 signature block: whether that key made it, whatever
// digest it signs. Nothing when that cannot be told (a key or padding other than RSA PKCS #1
// v1.5).
std::optional<bool> OpensWithKey(CMS_SignerInfo* signer, X509* certificate) {
  X509_ALGOR* signatureAlgorithm = nullptr;
  CMS_SignerInfo_get0_algs(signer, nullptr, nullptr, nullptr, &signatureAlgorithm);
  const ASN1_OBJECT* oid = nullptr;
  if (signatureAlgorithm) X509_ALGOR_get0(&oid, nullptr, nullptr, signatureAlgorithm);
  if (oid && OBJ_obj2nid(oid) == NID_rsassaPss) return std::nullopt;
  const ASN1_OCTET_STRING* value = CMS_SignerInfo_get0_signature(signer);
  const std::optional<PublicKey> key = PublicKey::FromCertificate(ToDer(certificate));
  if (!value || !key || !key->IsRsa()) return std::nullopt;
  return key->OpensPkcs1Signature(
      std::span<const std::uint8_t>(value->data, static_cast<std::size_t>(value->length)));
}

// Signer's signature by CMS's rules, with `certificate`'s key, over the content whose digest
// `digestBio` holds: kNone when it holds, else why not. With signed attributes their signature
// is checked before their messageDigest: only when it holds does messageDigest say anything
// about the content.
CmsFailure SignerInfoFailure(CMS_SignerInfo* signer, X509* certificate, BIO* digestBio) {
  if (!digestBio) return CmsFailure::kUnsupportedDigest;
  CMS_SignerInfo_set1_signer_cert(signer, certificate);
  CmsFailure failure = CmsFailure::kNone;
  if (CMS_signed_get_attr_count(signer) >= 0) {
    // Signed attributes without messageDigest tie the signature to no content (OpenSSL then
    // refuses their signature too).
    if (CMS_signed_get_attr_by_NID(signer, NID_pkcs9_messageDigest, -1) < 0) {
      failure = CmsFailure::kNoMessageDigest;
    } else if (CMS_SignerInfo_verify(signer) != 1) {
      failure = CmsFailure::kSignatureMismatch;
    } else if (CMS_SignerInfo_verify_content(signer, digestBio) != 1) {
      failure = CmsFailure::kDigestMismatch;
    }
  } else if (CMS_SignerInfo_verify_content(signer, digestBio) != 1) {
    const std::optional<bool> opens = OpensWithKey(signer, certificate);
    failure = !opens   ? CmsFailure::kSignatureOrContent
              : *opens ? CmsFailure::kContentDigestMismatch
                       : CmsFailure::kSignatureMismatch;
  }
  ERR_clear_error();
  return failure;
}

// Failures that say more than the failure of a certificate whose key did not make the
// signature: the certificate's key made it, or the message itself lacks messageDigest whatever
// certificate is tried.
bool SaysMore(CmsFailure failure) {
  return failure == CmsFailure::kNoMessageDigest || failure == CmsFailure::kDigestMismatch ||
         failure == CmsFailure::kContentDigestMismatch;
}

// PKCS #1 v1.5 over the SHA-256 digest of the content, whatever the message says.
bool VerifyPlainSha256(CMS_SignerInfo* signer, X509* certificate,
                       const std::vector<std::uint8_t>& sha256) {
  ASN1_OCTET_STRING* signature = CMS_SignerInfo_get0_signature(signer);
  EVP_PKEY* key = X509_get0_pubkey(certificate);
  if (!signature || !key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA || sha256.size() != 32) {
    return false;
  }
  EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  const bool ok =
      context && EVP_PKEY_verify_init(context.get()) == 1 &&
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
      EVP_PKEY_CTX_set_signature_md(context.get(), EVP_sha256()) == 1 &&
      EVP_PKEY_verify(context.get(), signature->data, static_cast<std::size_t>(signature->length),
                      sha256.data(), sha256.size()) == 1;
  ERR_clear_error();
  return ok;
}

}  // namespace

CmsVerification VerifyDetachedCms(std::span<const std::uint8_t> signature, ContentHashes& content) {
  CmsVerification result;
  CmsPtr cms = ParseSignedData(signature);
  if (!cms) {
    result.failure = CmsFailure::kUnreadable;
    return result;
  }
  CMS_SignerInfo* signer = FirstSigner(cms.get());
  if (!signer) {
    result.failure = CmsFailure::kNoSigner;
    return result;
  }
  X509StackPtr certificates(CMS_get1_certs(cms.get()));
  result.certificates = AllDer(certificates.get());
  result.signingTime = SigningTimeOf(signer);

  // The content is read once, into the signer's digest and SHA-256 together.
  const EVP_MD* signerMd = SignerDigest(signer);
  const EVP_MD* wanted[] = {EVP_sha256(), signerMd};
  const std::span<const EVP_MD* const> digests(wanted, signerMd ? 2 : 1);
  if (!content.Compute(digests)) {
    result.contentRead = false;
    result.failure = CmsFailure::kContentUnreadable;
    return result;
  }
  const std::vector<std::uint8_t> sha256Digest = content.Digest(CALG_SHA_256);
  if (sha256Digest.size() != 32) {
    result.failure = CmsFailure::kContentUnreadable;
    return result;
  }
  BioPtr digestBio = DigestBioWith(signerMd, signerMd ? content.State(signerMd) : nullptr);

  std::vector<X509*> candidates;
  X509* named = NamedSigner(signer, certificates.get());
  if (named) {
    candidates.push_back(named);
  } else if (certificates && sk_X509_num(certificates.get()) > 0) {
    candidates.push_back(sk_X509_value(certificates.get(), 0));
    X509* last = sk_X509_value(certificates.get(), sk_X509_num(certificates.get()) - 1);
    if (last != candidates.front()) candidates.push_back(last);
  }

  // Why it fails: the named certificate's failure; for a message that names none of its
  // certificates, a failure that says more than a wrong key (SaysMore), else that the message
  // lacks its signer's certificate.
  CmsFailure failure = CmsFailure::kNoSignerCertificate;
  bool saidMore = false;
  for (X509* candidate : candidates) {
    const CmsFailure tried = SignerInfoFailure(signer, candidate, digestBio.get());
    if (tried == CmsFailure::kNone) {
      result.verified = true;
      result.path = CmsVerification::Path::kSignerInfo;
      result.signerCertificate = ToDer(candidate);
      return result;
    }
    if (!saidMore && (named || SaysMore(tried))) failure = tried;
    saidMore = saidMore || SaysMore(tried);
  }
  for (X509* candidate : candidates) {
    if (VerifyPlainSha256(signer, candidate, sha256Digest)) {
      result.verified = true;
      result.path = CmsVerification::Path::kPlainSha256;
      result.signerCertificate = ToDer(candidate);
      return result;
    }
  }
  result.failure = failure;
  return result;
}

CmsContentVerification VerifyCmsWithContent(std::span<const std::uint8_t> message) {
  CmsContentVerification result;
  CmsPtr cms = ParseSignedData(message);
  if (!cms) {
    result.failure = CmsFailure::kUnreadable;
    return result;
  }
  ASN1_OCTET_STRING** content = CMS_get0_content(cms.get());
  if (!content || !*content) {
    result.failure = CmsFailure::kNoContent;
    return result;
  }
  result.content.assign((*content)->data, (*content)->data + (*content)->length);
  if (const ASN1_OBJECT* type = CMS_get0_eContentType(cms.get())) {
    unsigned char* out = nullptr;
    const int length = i2d_ASN1_OBJECT(type, &out);
    if (length > 0) result.contentType.assign(out, out + length);
    OPENSSL_free(out);
  }
  CMS_SignerInfo* signer = FirstSigner(cms.get());
  if (!signer) {
    result.failure = CmsFailure::kNoSigner;
    return result;
  }
  X509StackPtr certificates(CMS_get1_certs(cms.get()));
  result.certificates = AllDer(certificates.get());
  result.signingTime = SigningTimeOf(signer);

  X509* named = NamedSigner(signer, certificates.get());
  BioPtr digestBio = DigestBioFor(SignerDigest(signer));
  EVP_MD_CTX* digest = ContextOf(digestBio.get());
  if (!named) {
    result.failure = CmsFailure::kNoSignerCertificate;
    return result;
  }
  if (!digest) {
    result.failure = CmsFailure::kUnsupportedDigest;
    return result;
  }
  if (EVP_DigestUpdate(digest, result.content.data(), result.content.size()) != 1) {
    result.failure = CmsFailure::kContentUnreadable;
    return result;
  }
  result.failure = SignerInfoFailure(signer, named, digestBio.get());
  if (result.failure == CmsFailure::kNone) {
    result.verified = true;
    result.signerCertificate = ToDer(named);
  }
  return result;
}

std::vector<Der> CertificatesOfPkcs7(std::span<const std::uint8_t> message) {
  CmsPtr cms = ParseSignedData(message);
  if (!cms) return {};
  X509StackPtr certificates(CMS_get1_certs(cms.get()));
  return AllDer(certificates.get());
}

std::optional<Der> SignerCertificateOfPkcs7(std::span<const std::uint8_t> message) {
  CmsPtr cms = ParseSignedData(message);
  if (!cms) return std::nullopt;
  CMS_SignerInfo* signer = FirstSigner(cms.get());
  X509StackPtr certificates(CMS_get1_certs(cms.get()));
  X509* named = signer ? NamedSigner(signer, certificates.get()) : nullptr;
  if (!named) return std::nullopt;
  return ToDer(named);
}

}  // namespace crypto
