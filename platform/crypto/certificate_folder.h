#pragma once
// A folder of certificates that the program's settings name, read into an OpenSSL store (internal
// to this library). Both the signers' extra roots and the trusted pad makers come this way.

#include <openssl/x509_vfy.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace crypto::detail {

// The regular files directly in `folder`, sorted by name; nothing when the folder cannot be
// listed to its end. Never throws.
std::optional<std::vector<std::filesystem::path>> RegularFilesIn(
    const std::filesystem::path& folder);

// Adds the certificates of every regular file in `folder` to `store`. A file is read as PEM (any
// number of certificates), else as one DER certificate; empty files, files over 1 MiB and files
// that hold neither are skipped. Returns how many certificates were added; 0 for an empty path
// or one that is no folder.
int AddCertificatesFromFolder(X509_STORE* store, const std::filesystem::path& folder);

}  // namespace crypto::detail
