#include "platform/crypto/certificate_folder.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/crypto/openssl_ptr.h"

namespace crypto::detail {
namespace {

// Files bigger than this are not certificates; skip them rather than read them whole.
constexpr std::uintmax_t kMaxCertificateFileSize = 1 << 20;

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

std::optional<std::vector<std::filesystem::path>> RegularFilesIn(
    const std::filesystem::path& folder) {
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return std::nullopt;
  std::vector<std::filesystem::path> files;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code entryError;
    if (it->is_regular_file(entryError)) files.push_back(it->path());
  }
  if (error) return std::nullopt;
  std::sort(files.begin(), files.end());
  return files;
}

int AddCertificatesFromFolder(X509_STORE* store, const std::filesystem::path& folder) {
  int added = 0;
  for (const std::filesystem::path& file :
       RegularFilesIn(folder).value_or(std::vector<std::filesystem::path>{})) {
    added += AddCertificatesFromFile(store, file);
  }
  return added;
}

}  // namespace crypto::detail
