#include "platform/crypto/pad_maker_trust.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509_vfy.h>

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

using namespace detail;

namespace {

constexpr std::uintmax_t kMaxCertificateFileSize = 1 << 20;

// Adds the certificates of one file; returns how many.
int AddCertificatesFromFile(X509_STORE* store, const std::filesystem::path& file) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size == 0 || size > kMaxCertificateFileSize) return 0;
  std::ifstream in(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  int added = 0;
  BioPtr bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())));
  while (bio) {
    X509Ptr certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificate) break;
    if (X509_STORE_add_cert(store, certificate.get()) == 1) ++added;
  }
  if (added == 0) {
    if (X509Ptr certificate = ParseCertificate(bytes)) {
      if (X509_STORE_add_cert(store, certificate.get()) == 1) ++added;
    }
  }
  ERR_clear_error();
  return added;
}

}  // namespace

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
  int anchors = 0;
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.is_regular_file(error))
        anchors += AddCertificatesFromFile(store.get(), entry.path());
    }
  }
  if (anchors == 0) {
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
