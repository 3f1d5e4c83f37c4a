#pragma once
// Whether a signer's certificate is trusted: its chain leads to a trusted root and every
// certificate of the chain was valid at the signing time. Roots are the system's CA bundle plus
// the certificates in a folder that the program's settings name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/crypto/certificate.h"

namespace crypto {

struct TrustVerdict {
  bool trusted = false;
  std::string problem;  // why not (OpenSSL's text for the chain error), empty when trusted
};

// `intermediates` are untrusted helpers for building the chain (the message's certificates).
// `at` is the signing time in seconds since 1970; nothing means now. Files in
// `extraRootsFolder` are read as PEM (any number of certificates) or DER; other files are
// skipped. An empty folder path adds nothing.
TrustVerdict CheckCertificateTrust(std::span<const std::uint8_t> signerCertificate,
                                   const std::vector<Der>& intermediates,
                                   std::optional<std::int64_t> at,
                                   const std::filesystem::path& extraRootsFolder);

}  // namespace crypto
