#include "platform/deployment/secrets.h"

#include <array>
#include <mutex>

#include "platform/deployment/stored_secret.h"

namespace deployment {

bool IsDevelopmentSet() {
  return generated::IsDevelopmentSet();
}

namespace {

void Reveal(const StoredSecret& stored, std::uint8_t* out, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = i < stored.size ? static_cast<std::uint8_t>(stored.bytes[i] ^ stored.mask) : 0;
  }
}

}  // namespace

void RevealSealKey(std::uint8_t* out) {
  Reveal(generated::SealKey(), out, kSealKeySize);
}
void RevealSealCounter(std::uint8_t* out) {
  Reveal(generated::SealCounter(), out, kSealCounterSize);
}
void RevealSealPlaceholderMd5(std::uint8_t* out) {
  Reveal(generated::SealPlaceholderMd5(), out, kSealPlaceholderMd5Size);
}
void RevealSealPlaceholderSha512(std::uint8_t* out) {
  Reveal(generated::SealPlaceholderSha512(), out, kSealPlaceholderSha512Size);
}

void RevealStandardMethodKey(std::uint8_t* out) {
  Reveal(generated::StandardMethodKey(), out, kStandardMethodKeySize);
}
void RevealFilterBlowfishKey(std::uint8_t* out) {
  // 55 stored characters; Reveal fills the 56th byte, the text's terminating zero, with 0.
  Reveal(generated::FilterBlowfishKey(), out, kFilterBlowfishKeySize);
}

void RevealTiffSealKey(std::uint8_t* out) {
  Reveal(generated::TiffSealKey(), out, kTiffSealKeySize);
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
