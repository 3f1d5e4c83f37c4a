#include "platform/crypto/hash.h"

#include <openssl/evp.h>

#include "platform/crypto/providers.h"

namespace crypto {

const char* DigestName(ALG_ID algorithm) {
  switch (algorithm) {
    case CALG_MD5:
      return "MD5";
    case CALG_SHA1:
      return "SHA1";
    case CALG_SHA_256:
      return "SHA256";
    case CALG_SHA_384:
      return "SHA384";
    case CALG_SHA_512:
      return "SHA512";
    default:
      return nullptr;
  }
}

ALG_ID AlgorithmOfDigestLength(std::size_t length) {
  switch (length) {
    case 20:
      return CALG_SHA1;
    case 32:
      return CALG_SHA_256;
    case 48:
      return CALG_SHA_384;
    case 64:
      return CALG_SHA_512;
    default:
      return 0;
  }
}

std::unique_ptr<HashObject> HashObject::Create(ALG_ID algorithm) {
  InitializeProviders();
  const char* name = DigestName(algorithm);
  if (!name) return nullptr;
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  if (!md) return nullptr;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok = context && EVP_DigestInit_ex(context, md, nullptr) == 1;
  EVP_MD_free(md);
  if (!ok) {
    EVP_MD_CTX_free(context);
    return nullptr;
  }
  return std::unique_ptr<HashObject>(new HashObject(algorithm, context));
}

HashObject::HashObject(ALG_ID algorithm, void* context)
    : algorithm_(algorithm), context_(context) {}

HashObject::~HashObject() {
  EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(context_));
}

std::size_t HashObject::size() const {
  return static_cast<std::size_t>(EVP_MD_CTX_get_size(static_cast<EVP_MD_CTX*>(context_)));
}

bool HashObject::HashData(const std::uint8_t* data, std::size_t length) {
  if (finished_) return false;
  if (length == 0) return true;
  return EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(context_), data, length) == 1;
}

std::vector<std::uint8_t> HashObject::Finish() {
  if (finished_) return {};
  finished_ = true;
  std::vector<std::uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(context_), digest.data(), &length) != 1) {
    return {};
  }
  digest.resize(length);
  return digest;
}

std::vector<std::uint8_t> Digest(ALG_ID algorithm, std::span<const std::uint8_t> data) {
  auto hash = HashObject::Create(algorithm);
  if (!hash || !hash->HashData(data)) return {};
  return hash->Finish();
}

std::vector<std::uint8_t> HashTwoBuffers(ALG_ID algorithm, std::span<const std::uint8_t> first,
                                         std::span<const std::uint8_t> second) {
  auto hash = HashObject::Create(algorithm);
  if (!hash || !hash->HashData(first) || !hash->HashData(second)) return {};
  return hash->Finish();
}

}  // namespace crypto
