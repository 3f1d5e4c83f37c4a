#include "platform/crypto/trust.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>

#include "platform/crypto/certificate_folder.h"
#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

TrustVerdict CheckCertificateTrust(std::span<const std::uint8_t> signerCertificate,
                                   const std::vector<Der>& intermediates,
                                   std::optional<std::int64_t> at,
                                   const std::filesystem::path& extraRootsFolder) {
  InitializeProviders();
  TrustVerdict verdict;
  X509Ptr signer = ParseCertificate(signerCertificate);
  if (!signer) {
    verdict.problem = "no signer certificate";
    return verdict;
  }
  X509StorePtr store(X509_STORE_new());
  if (!store || X509_STORE_set_default_paths(store.get()) != 1) {
    verdict.problem = "the system's certificate store cannot be read";
    ERR_clear_error();
    return verdict;
  }
  AddCertificatesFromFolder(store.get(), extraRootsFolder);

  X509StackPtr untrusted(sk_X509_new_null());
  for (const Der& der : intermediates) {
    if (X509Ptr certificate = ParseCertificate(der)) {
      if (sk_X509_push(untrusted.get(), certificate.get()) > 0) certificate.release();
    }
  }

  X509StoreCtxPtr context(X509_STORE_CTX_new());
  if (!context ||
      X509_STORE_CTX_init(context.get(), store.get(), signer.get(), untrusted.get()) != 1) {
    verdict.problem = "the chain cannot be checked";
    ERR_clear_error();
    return verdict;
  }
  if (at) X509_STORE_CTX_set_time(context.get(), 0, static_cast<time_t>(*at));
  verdict.trusted = X509_verify_cert(context.get()) == 1;
  if (!verdict.trusted) {
    verdict.problem = X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()));
  }
  ERR_clear_error();
  return verdict;
}

}  // namespace crypto
