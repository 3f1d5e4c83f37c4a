#pragma once
// Hash objects by the platform's algorithm identifiers (ALG_ID), over OpenSSL's EVP digests.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using ALG_ID = std::uint32_t;
inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;
inline constexpr ALG_ID CALG_SHA_256 = 0x800C;
inline constexpr ALG_ID CALG_SHA_384 = 0x800D;
inline constexpr ALG_ID CALG_SHA_512 = 0x800E;

namespace crypto {

// The OpenSSL name of an algorithm ("SHA256"), or nullptr for one this layer does not hash.
const char* DigestName(ALG_ID algorithm);
// The algorithm whose digest has `length` bytes among SHA-1, SHA-256, SHA-384 and SHA-512, or 0.
ALG_ID AlgorithmOfDigestLength(std::size_t length);

// One running digest (CryptCreateHash / CryptHashData / CryptGetHashParam).
class HashObject {
 public:
  // Null for an algorithm this layer does not know.
  static std::unique_ptr<HashObject> Create(ALG_ID algorithm);
  ~HashObject();
  HashObject(const HashObject&) = delete;
  HashObject& operator=(const HashObject&) = delete;

  ALG_ID algorithm() const { return algorithm_; }
  std::size_t size() const;
  bool HashData(const std::uint8_t* data, std::size_t length);
  bool HashData(std::span<const std::uint8_t> data) { return HashData(data.data(), data.size()); }
  // The digest; the object cannot take more data afterwards. Empty on failure.
  std::vector<std::uint8_t> Finish();

 private:
  HashObject(ALG_ID algorithm, void* context);
  ALG_ID algorithm_;
  void* context_;  // EVP_MD_CTX
  bool finished_ = false;
};

// The digest of all bytes of `data`; empty for an unknown algorithm.
std::vector<std::uint8_t> Digest(ALG_ID algorithm, std::span<const std::uint8_t> data);

// The digest of one buffer, or of two one after the other (the second may be absent); empty on
// failure.
std::vector<std::uint8_t> HashTwoBuffers(ALG_ID algorithm, std::span<const std::uint8_t> first,
                                         std::span<const std::uint8_t> second = {});

}  // namespace crypto
