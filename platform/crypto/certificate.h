#pragma once
// X.509 certificates by their DER bytes (the platform's certificate contexts).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace crypto {

using Der = std::vector<std::uint8_t>;

// True when `der` starts with a well-formed X.509 certificate (CertCreateCertificateContext).
bool IsCertificate(std::span<const std::uint8_t> der);

// The certificate's subject as one line ("CN=..., O=..."), empty when it cannot be read.
std::string CertificateSubject(std::span<const std::uint8_t> der);

}  // namespace crypto
