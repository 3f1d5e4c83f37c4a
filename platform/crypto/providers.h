#pragma once
// OpenSSL 3 keeps algorithms in providers. The verifier needs the default provider and the
// legacy one (old PKCS #12 files use RC2 and 40-bit RC4). Call once at start; every operation
// of this library also makes sure of it, so tests and tools need not.

namespace crypto {

// Loads the default and legacy providers into the default library context. Returns false when
// either cannot be loaded (then old algorithms are unavailable; the default set still works).
bool InitializeProviders();

}  // namespace crypto
