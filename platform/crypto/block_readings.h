#pragma once
// The RSA blocks one key has deciphered, kept so that a block met again is not deciphered again.
// A document can name one encrypted block from many signatures, or repeat one RSA block many
// times within and across its blocks; with these readings each distinct block costs one private
// key operation per padding for the whole document, however often it recurs.
//
// A reading belongs to the key it was made with: the readings are forgotten when they are used
// with another key. Plaintexts are secrets and are wiped when they go. At most kMaxReadings are
// kept; blocks beyond them are deciphered each time, as without readings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/crypto/secure_bytes.h"

namespace crypto {

class BlockReadings {
 public:
  enum class Padding : std::uint8_t { kPkcs1V15, kOaepSha1 };
  static constexpr std::size_t kMaxReadings = std::size_t{1} << 16;

  BlockReadings() = default;
  BlockReadings(const BlockReadings&) = delete;
  BlockReadings& operator=(const BlockReadings&) = delete;

  // Makes the readings those of the key named by `keyIdentity` (its public modulus): the
  // readings of any other key are forgotten first.
  void UseKey(std::span<const std::uint8_t> keyIdentity);

  // The reading of `block` under `padding`: `decipher` runs only for a block not read before
  // (its plaintext, or nothing when the block does not decode) and its answer is kept. The
  // answer is written to `out` (which holds at least the block's length); its length, or
  // nothing.
  template <typename Decipher>
  std::optional<std::size_t> Read(Padding padding, std::span<const std::uint8_t> block,
                                  std::uint8_t* out, std::size_t capacity, Decipher decipher) {
    std::string key = Key(padding, block);
    if (const auto found = readings_.find(key); found != readings_.end()) {
      return Copy(found->second, out, capacity);
    }
    ++decipherments_;
    const std::optional<std::size_t> length = decipher(out, capacity);
    if (readings_.size() < kMaxReadings) {
      std::optional<SecureBytes> reading;
      if (length) reading.emplace(out, out + *length);
      readings_.emplace(std::move(key), std::move(reading));
    }
    return length;
  }

  // How many blocks were deciphered through these readings (the private key operations).
  std::size_t decipherments() const { return decipherments_; }
  // How many readings are kept.
  std::size_t size() const { return readings_.size(); }
  void Clear();

 private:
  static std::string Key(Padding padding, std::span<const std::uint8_t> block);
  static std::optional<std::size_t> Copy(const std::optional<SecureBytes>& reading,
                                         std::uint8_t* out, std::size_t capacity);

  std::string keyIdentity_;
  std::unordered_map<std::string, std::optional<SecureBytes>> readings_;
  std::size_t decipherments_ = 0;
};

}  // namespace crypto
