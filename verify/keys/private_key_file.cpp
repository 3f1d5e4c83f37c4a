/*
 * Reads key files into memory, tells PKCS #12 from Base64 text by content rather than by file
 * extension, and turns the Base64 kind into PKCS #8 DER. LoadPrivateKeyFile and ReadPrivateKeyFile
 * load the bytes with ReadFileWithFileSource and try IsPkcs12Blob before DecodePemPrivateKey.
 * CheckPrivateKeyPassword instead goes by record.keyIsPkcs12, so one of those two must have set it
 * for the same file first. PKCS #12 bytes are passed on as read; a password is tried only in
 * CheckPkcs12Password.
 */
#include "verify/keys/private_key_file.h"

#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/crypto/crypt_string.h"
#include "platform/crypto/pkcs12.h"
#include "verify/error_reporting.h"
#include "verify/signature_field_info.h"

namespace {

constexpr std::size_t kMinPathLength = 5;  // "C:\" and the like are no key files
constexpr std::size_t kMinPkcs12Size = 32;

bool PathTooShort(std::u16string_view path) {
  return path.size() < kMinPathLength;
}

// The Base64 texts of a file: the body of every "-----BEGIN ...-----" block (any label, up to
// the next "-----END"), in order; or, when the file has no such line, the whole text as bare
// Base64.
std::vector<std::string_view> Base64Texts(std::span<const std::uint8_t> bytes) {
  // The results are views into `bytes`, so the caller must keep that buffer unchanged while it
  // uses them.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string_view> bodies;
  std::size_t begin = text.find("-----BEGIN");
  if (begin == std::string_view::npos) return {text};
  while (begin != std::string_view::npos) {
    // A header without a line feed after it, or a block without an END, stops the search; the
    // blocks found before it still count.
    const std::size_t lineEnd = text.find('\n', begin);
    if (lineEnd == std::string_view::npos) break;
    const std::size_t end = text.find("-----END", lineEnd + 1);
    if (end == std::string_view::npos) break;
    bodies.push_back(text.substr(lineEnd + 1, end - lineEnd - 1));
    begin = text.find("-----BEGIN", end);
  }
  return bodies;
}

std::optional<KeyBytes> DecodeBase64(std::string_view body) {
  std::optional<std::vector<std::uint8_t>> decoded = crypto::CryptStringToBinaryBase64(body);
  if (!decoded || decoded->empty()) return std::nullopt;
  KeyBytes out(decoded->begin(), decoded->end());
  crypto::Wipe(*decoded);
  return out;
}

// kDecodingError is kept apart from kUnusable because it alone makes IsPkcs8RsaPrivateKey retry
// with the PKCS #8 wrapper.
enum class KeyLoad { kUsable, kUnusable, kDecodingError };

// Loads the bytes as a PKCS #8 RSA private key into a PKCS #1 v1.5 decryptor, as the
// decryption will; usable when the modulus takes a non-zero multiple of 8 bytes.
KeyLoad LoadPkcs8RsaKey(std::span<const std::uint8_t> bytes) {
  try {
    CryptoPP::ArraySource source(bytes.data(), bytes.size(), true);
    CryptoPP::RSAES_PKCS1v15_Decryptor decryptor(source);
    // A 2048-bit modulus has 256 bytes and passes; one of 1032 bits has 129 and does not, as 129 %
    // 8 is 1.
    const std::size_t modulusBytes = decryptor.AccessKey().GetModulus().ByteCount();
    return modulusBytes > 0 && modulusBytes % 8 == 0 ? KeyLoad::kUsable : KeyLoad::kUnusable;
  } catch (const CryptoPP::InvalidArgument& e) {
    // Every BER decoding error is of this kind.
    OutputDebugText(e.what());
    // InvalidArgument derives from CryptoPP::Exception, so this handler has to stay first, or
    // decoding errors would come out as kUnusable.
    return KeyLoad::kDecodingError;
  } catch (const CryptoPP::Exception& e) {
    OutputDebugText(e.what());
    return KeyLoad::kUnusable;
  }
}

}  // namespace

std::size_t ReadFileWithFileSource(KeyBytes& bytes, std::u16string_view path) {
  crypto::Wipe(bytes);
  if (PathTooShort(path)) return 0;
  const std::filesystem::path file{std::u16string(path)};
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  // Checking the size before the buffer is allocated caps the memory a huge file can claim; an
  // empty file counts as a failure.
  if (error || size == 0 || size > kMaxKeyFileSize) {
    if (error) OutputDebugText(error.message());
    return 0;
  }
  bytes.resize(static_cast<std::size_t>(size));
  try {
    // The source takes ownership of the sink and deletes it, so `sink` may be used only while
    // `source` lives. The source's constructor pumps the whole file, so the count is complete
    // right after it.
    CryptoPP::ArraySink* sink = new CryptoPP::ArraySink(bytes.data(), bytes.size());
    CryptoPP::FileSource source(file.c_str(), true, sink, true);
    bytes.resize(static_cast<std::size_t>(sink->TotalPutLength()));
  } catch (const CryptoPP::Exception& e) {
    OutputDebugText(e.what());
    crypto::Wipe(bytes);
    return 0;
  }
  return bytes.size();
}

HRESULT IsPkcs12Blob(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kMinPkcs12Size) return E_FAIL;
  return crypto::IsPfxBlob(bytes) ? S_OK : E_FAIL;
}

KeyBytes WrapRsaPrivateKeyInPkcs8(std::span<const std::uint8_t> rsaPrivateKey) {
  static constexpr std::uint8_t kAlgorithm[] = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
  constexpr std::size_t kPrefixSize = 26;
  const std::size_t n = rsaPrivateKey.size();
  // The outer length (the whole minus its four header bytes) must fit two bytes.
  if (n + kPrefixSize - 4 > 0xFFFF) return {};
  // For n = 1192 the outer length is 1192 + 26 - 4 = 1214, written 04 BE, and the inner one is
  // written 04 A8; the result has 1218 bytes. The inner length fits whenever the outer does, being
  // smaller.
  const std::size_t outer = n + kPrefixSize - 4;
  KeyBytes wrapped;
  wrapped.reserve(n + kPrefixSize);
  wrapped.insert(wrapped.end(), {0x30, 0x82, static_cast<std::uint8_t>(outer >> 8),
                                 static_cast<std::uint8_t>(outer), 0x02, 0x01, 0x00});
  wrapped.insert(wrapped.end(), std::begin(kAlgorithm), std::end(kAlgorithm));
  wrapped.insert(wrapped.end(),
                 {0x04, 0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  wrapped.insert(wrapped.end(), rsaPrivateKey.begin(), rsaPrivateKey.end());
  return wrapped;
}

HRESULT IsPkcs8RsaPrivateKey(KeyBytes& keyBytes) {
  if (keyBytes.empty()) return E_FAIL;
  switch (LoadPkcs8RsaKey(keyBytes)) {
    case KeyLoad::kUsable:
      return S_OK;
    case KeyLoad::kUnusable:
      return E_FAIL;
    case KeyLoad::kDecodingError:
      break;
  }
  // Not PKCS #8: perhaps a bare PKCS #1 RSAPrivateKey, which takes the PKCS #8 wrapper.
  KeyBytes wrapped = WrapRsaPrivateKeyInPkcs8(keyBytes);
  if (wrapped.empty()) return E_FAIL;
  // From here the caller's buffer holds the wrapped form even if the second load fails;
  // DecodePemPrivateKey therefore hands in a buffer of its own that it can discard.
  crypto::Wipe(keyBytes);
  keyBytes = std::move(wrapped);
  return LoadPkcs8RsaKey(keyBytes) == KeyLoad::kUsable ? S_OK : E_FAIL;
}

HRESULT DecodePemPrivateKey(KeyBytes& keyBytes) {
  if (keyBytes.empty()) return E_FAIL;
  // A PEM file may carry its certificate before the key: the first block that is a usable key
  // counts, whatever its label.
  for (std::string_view body : Base64Texts(keyBytes)) {
    std::optional<KeyBytes> decoded = DecodeBase64(body);
    if (!decoded) continue;
    // A certificate decodes as Base64 but does not load as a key, bare or wrapped, so the loop
    // moves on to the next block.
    if (IsPkcs8RsaPrivateKey(*decoded) < 0) {
      crypto::Wipe(*decoded);
      continue;
    }
    // The bodies are views into keyBytes; overwriting it is possible only because the function
    // returns at once.
    crypto::Wipe(keyBytes);
    keyBytes = std::move(*decoded);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CheckPkcs12Password(std::span<const std::uint8_t> pkcs12, std::u16string_view password) {
  if (IsPkcs12Blob(pkcs12) < 0) return E_FAIL;
  crypto::Pkcs12Contents contents;
  switch (crypto::ImportPkcs12(pkcs12, password, contents)) {
    case crypto::Pkcs12Status::kOk:
      return S_OK;
    case crypto::Pkcs12Status::kNoPrivateKey:
      return kNoPrivateKeyForCertificate;
    default:
      return E_FAIL;
  }
}

HRESULT LoadPrivateKeyFile(SignatureFieldInfo& record, std::u16string_view path) {
  if (PathTooShort(path)) return E_FAIL;
  KeyBytes bytes;
  if (ReadFileWithFileSource(bytes, path) == 0) return E_FAIL;
  if (IsPkcs12Blob(bytes) >= 0) {
    record.keyIsPkcs12 = true;
    return S_OK;
  }
  record.keyIsPkcs12 = false;
  return DecodePemPrivateKey(bytes) < 0 ? E_FAIL : S_OK;
}

HRESULT CheckPrivateKeyPassword(SignatureFieldInfo& record, std::u16string_view path,
                                std::u16string_view password) {
  if (PathTooShort(path)) return E_FAIL;
  KeyBytes bytes;
  if (ReadFileWithFileSource(bytes, path) == 0) return E_FAIL;
  // The file has been read by now, so an unreadable or empty one fails for PEM keys as well.
  if (!record.keyIsPkcs12) return S_OK;
  const HRESULT result = CheckPkcs12Password(bytes, password);
  if (result < 0) return result;
  record.keyIsPkcs12 = true;
  return S_OK;
}

HRESULT ReadPrivateKeyFile(KeyBytes& keyBytes, SignatureFieldInfo& record,
                           std::u16string_view path) {
  // Clearing first means that each failing return below leaves the output empty; the key is built
  // in `bytes` and moved over only when it is complete.
  crypto::Wipe(keyBytes);
  if (PathTooShort(path)) return E_FAIL;
  KeyBytes bytes;
  if (ReadFileWithFileSource(bytes, path) == 0) return E_FAIL;
  if (IsPkcs12Blob(bytes) >= 0) {
    keyBytes = std::move(bytes);
    record.keyIsPkcs12 = true;
    return S_OK;
  }
  record.keyIsPkcs12 = false;
  if (DecodePemPrivateKey(bytes) < 0) {
    crypto::Wipe(bytes);
    return E_FAIL;
  }
  keyBytes = std::move(bytes);
  return S_OK;
}
