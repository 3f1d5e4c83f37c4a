#include "platform/crypto/certificate.h"

#include <openssl/err.h>

#include "platform/crypto/openssl_ptr.h"
#include "platform/crypto/providers.h"

namespace crypto {

namespace detail {

X509Ptr ParseCertificate(std::span<const std::uint8_t> der) {
  InitializeProviders();
  if (der.empty() || der.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;
  const unsigned char* p = der.data();
  X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  ERR_clear_error();
  return certificate;
}

}  // namespace detail

bool IsCertificate(std::span<const std::uint8_t> der) {
  return detail::ParseCertificate(der) != nullptr;
}

std::string CertificateSubject(std::span<const std::uint8_t> der) {
  detail::X509Ptr certificate = detail::ParseCertificate(der);
  if (!certificate) return {};
  detail::BioPtr out(BIO_new(BIO_s_mem()));
  if (!out || X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate.get()), 0,
                                 XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB) < 0) {
    return {};
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(out.get(), &data);
  return length > 0 ? std::string(data, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace crypto
