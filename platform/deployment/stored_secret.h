#pragma once
// A deployment secret as it is stored in the binary: its bytes combined with a one-byte mask.

#include <cstddef>
#include <cstdint>

namespace deployment {

struct StoredSecret {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint8_t mask;
};

namespace generated {
bool IsDevelopmentSet();
StoredSecret SignDataKey();
StoredSecret SealKey();
StoredSecret SealCounter();
StoredSecret SealPlaceholderMd5();
StoredSecret SealPlaceholderSha512();
StoredSecret StandardMethodKey();
StoredSecret FilterBlowfishKey();
StoredSecret TiffSealKey();
}  // namespace generated

}  // namespace deployment
