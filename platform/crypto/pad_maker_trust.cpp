#include "platform/crypto/pad_maker_trust.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "platform/crypto/certificate_folder.h"
#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

PadMakerVerdict CheckPadMakerTrust(std::span<const std::uint8_t> padCertificate,
                                   const std::filesystem::path& folder) {
  InitializeProviders();
  PadMakerVerdict verdict;
  X509Ptr certificate = ParseCertificate(padCertificate);
  if (!certificate) {
    verdict.problem = "the pad certificate cannot be read";
    return verdict;
  }
  X509StorePtr store(X509_STORE_new());
  if (!store) {
    verdict.problem = "out of memory";
    return verdict;
  }
  if (AddCertificatesFromFolder(store.get(), folder) == 0) {
    verdict.problem = "the folder of trusted pad-maker certificates holds no certificate";
    return verdict;
  }
  X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!context ||
      X509_STORE_CTX_init(context.get(), store.get(), certificate.get(), nullptr) != 1) {
    verdict.problem = "out of memory";
    ERR_clear_error();
    return verdict;
  }
  X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
  X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
  const int result = X509_verify_cert(context.get());
  if (result == 1) {
    verdict.trusted = true;
  } else {
    verdict.problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
  }
  ERR_clear_error();
  return verdict;
}

}  // namespace crypto
