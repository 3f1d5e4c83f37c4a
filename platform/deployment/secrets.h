#pragma once
// The fixed keys that come from the deployment. Their values are chosen when the project is
// configured (ORB_DEPLOYMENT_SECRETS); nothing here logs or shows them.

#include <cstddef>
#include <cstdint>

namespace deployment {

inline constexpr std::size_t kSignDataKeySize = 56;

// True when the build uses the development set instead of a deployment's secrets.
bool IsDevelopmentSet();

}  // namespace deployment

// Rebuilds the 56-byte Blowfish key of sign-data payloads from its stored table into a static
// buffer and returns that buffer. Every call returns the same buffer.
const std::uint8_t* BuildSignDataKey();
