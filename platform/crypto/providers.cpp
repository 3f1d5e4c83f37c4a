#include "platform/crypto/providers.h"

#include <openssl/provider.h>

namespace crypto {

namespace {

// The two providers, loaded once and unloaded when the program ends (a loaded provider holds
// memory until it is unloaded).
struct LoadedProviders {
  LoadedProviders()
      : defaultProvider(OSSL_PROVIDER_load(nullptr, "default")),
        legacyProvider(OSSL_PROVIDER_load(nullptr, "legacy")) {}
  ~LoadedProviders() {
    if (legacyProvider) OSSL_PROVIDER_unload(legacyProvider);
    if (defaultProvider) OSSL_PROVIDER_unload(defaultProvider);
  }
  LoadedProviders(const LoadedProviders&) = delete;
  LoadedProviders& operator=(const LoadedProviders&) = delete;

  // Loading a provider explicitly turns off the automatic default, so both are named.
  OSSL_PROVIDER* defaultProvider;
  OSSL_PROVIDER* legacyProvider;
};

}  // namespace

bool InitializeProviders() {
  static const LoadedProviders providers;
  return providers.defaultProvider != nullptr && providers.legacyProvider != nullptr;
}

}  // namespace crypto
