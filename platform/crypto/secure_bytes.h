#pragma once
// Byte blocks that hold secrets (key files, passwords, content keys). Their storage is wiped
// with OPENSSL_cleanse whenever it is given back, also when a vector grows and moves, so no copy
// of a secret stays behind in freed memory. Wipe() clears a block at once, for the moment a
// secret is no longer needed or an operation failed.

#include <openssl/crypto.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace crypto {

template <typename T>
struct CleansingAllocator {
  using value_type = T;
  CleansingAllocator() noexcept = default;
  template <typename U>
  CleansingAllocator(const CleansingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return std::allocator<T>{}.allocate(n); }
  void deallocate(T* p, std::size_t n) noexcept {
    OPENSSL_cleanse(p, n * sizeof(T));
    std::allocator<T>{}.deallocate(p, n);
  }
  template <typename U>
  bool operator==(const CleansingAllocator<U>&) const noexcept {
    return true;
  }
};

using SecureBytes = std::vector<std::uint8_t, CleansingAllocator<std::uint8_t>>;

// Overwrites every byte of the block with zeros (OPENSSL_cleanse, which the compiler cannot
// drop) and empties it.
template <typename Allocator>
void Wipe(std::vector<std::uint8_t, Allocator>& bytes) {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
  bytes.clear();
}

// A UTF-16 password as UTF-8 followed by a zero byte, the form OpenSSL's PKCS #12 calls take
// (they turn it into the BMPString that the platform's UTF-16 passwords give). An unpaired
// surrogate becomes U+FFFD.
SecureBytes PasswordToUtf8(std::u16string_view password);

}  // namespace crypto
