#pragma once
// The fixed keys that come from the deployment. Their values are chosen when the project is
// configured (ORB_DEPLOYMENT_SECRETS); nothing here logs or shows them.

#include <cstddef>
#include <cstdint>

namespace deployment {

inline constexpr std::size_t kSignDataKeySize = 56;
inline constexpr std::size_t kSealKeySize = 32;
inline constexpr std::size_t kSealCounterSize = 16;
inline constexpr std::size_t kSealPlaceholderMd5Size = 32;
inline constexpr std::size_t kSealPlaceholderSha512Size = 128;
inline constexpr std::size_t kStandardMethodKeySize = 56;
// The filter key is a 55-character text followed by its terminating zero byte.
inline constexpr std::size_t kFilterBlowfishKeySize = 56;
inline constexpr std::size_t kTiffSealKeySize = 32;

// True when the build uses the development set instead of a deployment's secrets.
bool IsDevelopmentSet();

// The values of the maker's seals, rebuilt into `out` (which holds exactly the sizes above):
// the DictionarySeal's AES-256 key and initial counter block, and the two texts that stand in
// for a RawFileSeal's checksum while it is computed.
void RevealSealKey(std::uint8_t* out);
void RevealSealCounter(std::uint8_t* out);
void RevealSealPlaceholderMd5(std::uint8_t* out);
void RevealSealPlaceholderSha512(std::uint8_t* out);

// The Blowfish keys of key-less bio data, rebuilt into `out` (56 bytes each): the key of
// Standard-method data, and the key of the maker's PDF filter (its 55 stored characters and the
// terminating zero byte). Callers wipe `out` when done.
void RevealStandardMethodKey(std::uint8_t* out);
void RevealFilterBlowfishKey(std::uint8_t* out);

// The HMAC-SHA-256 key of the TIFF signing component's file seal, rebuilt into `out` (32 bytes).
// Callers wipe `out` when done.
void RevealTiffSealKey(std::uint8_t* out);

}  // namespace deployment

// Rebuilds the 56-byte Blowfish key of sign-data payloads from its stored table into a static
// buffer and returns that buffer. Every call returns the same buffer.
const std::uint8_t* BuildSignDataKey();
