#include "platform/crypto/block_readings.h"

#include <algorithm>

namespace crypto {

void BlockReadings::UseKey(std::span<const std::uint8_t> keyIdentity) {
  const std::string identity(keyIdentity.begin(), keyIdentity.end());
  if (identity == keyIdentity_) return;
  Clear();
  keyIdentity_ = identity;
}

void BlockReadings::Clear() {
  readings_.clear();
  keyIdentity_.clear();
}

std::string BlockReadings::Key(Padding padding, std::span<const std::uint8_t> block) {
  std::string key(1, static_cast<char>(padding));
  key.append(block.begin(), block.end());
  return key;
}

std::optional<std::size_t> BlockReadings::Copy(const std::optional<SecureBytes>& reading,
                                               std::uint8_t* out, std::size_t capacity) {
  if (!reading || reading->size() > capacity) return std::nullopt;
  std::copy(reading->begin(), reading->end(), out);
  return reading->size();
}

}  // namespace crypto
