#include "platform/crypto/providers.h"

#include <openssl/provider.h>

#include <mutex>

namespace crypto {

bool InitializeProviders() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] {
    // Loading a provider explicitly turns off the automatic default, so both are named.
    // The handles stay loaded for the life of the process.
    OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    loaded = defaultProvider != nullptr && legacyProvider != nullptr;
  });
  return loaded;
}

}  // namespace crypto
