#include "platform/deployment/secrets.h"

#include <array>
#include <mutex>

#include "platform/deployment/stored_secret.h"

namespace deployment {

bool IsDevelopmentSet() {
  return generated::IsDevelopmentSet();
}

}  // namespace deployment

const std::uint8_t* BuildSignDataKey() {
  static std::array<std::uint8_t, deployment::kSignDataKeySize> key{};
  static std::once_flag built;
  std::call_once(built, [] {
    const deployment::StoredSecret stored = deployment::generated::SignDataKey();
    for (std::size_t i = 0; i < key.size() && i < stored.size; ++i) {
      key[i] = static_cast<std::uint8_t>(stored.bytes[i] ^ stored.mask);
    }
  });
  return key.data();
}
