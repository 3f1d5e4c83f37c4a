#pragma once
// Whether a signature pad's signing certificate comes from a trusted pad maker: it must chain
// to (or be) one of the certificates in a folder that the program's settings name. Only that
// folder counts, never the system's CA bundle, since a web server's CA says nothing about
// pads. Validity periods are not checked: a pad certificate that expired after the signature
// was made does not make the signature's pad less genuine, and the pad's own time is not an
// independent clock.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace crypto {

struct PadMakerVerdict {
  bool trusted = false;
  std::string problem;  // why not, empty when trusted
};

// Files of `folder` are read as PEM (any number of certificates) or DER; other files are
// skipped. Any certificate of the folder may end the chain (intermediates of a maker count).
PadMakerVerdict CheckPadMakerTrust(std::span<const std::uint8_t> padCertificate,
                                   const std::filesystem::path& folder);

}  // namespace crypto
