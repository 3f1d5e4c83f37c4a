#pragma once
// The pad library's encrypted block (what a pad writes into an SD2Block's <biometric>
// element): a content key wrapped with RSA-OAEP for the recipient's certificate, and
// AES-256-GCM over the sign data and the pad's item records. docs/pad-library.md describes
// the format byte by byte; the fixture generator writes it independently.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace padlib {

inline constexpr std::array<std::uint8_t, 4> kBlockMagic = {'K', 'V', 'S', 'B'};
inline constexpr std::uint16_t kBlockVersion = 1;
inline constexpr std::uint16_t kKeyWrapRsaOaepSha256 = 1;
inline constexpr std::size_t kRecipientDigestSize = 32;  // SHA-256 of the certificate's DER
inline constexpr std::size_t kMinWrappedKeySize = 64;    // 512-bit modulus
inline constexpr std::size_t kMaxWrappedKeySize = 1024;  // 8192-bit modulus
inline constexpr std::size_t kNonceSize = 12;
inline constexpr std::size_t kTagSize = 16;
inline constexpr std::size_t kContentKeySize = 32;
inline constexpr std::size_t kMaxCiphertextSize = 64u << 20;
inline constexpr std::size_t kMaxItemSize = 4096;

// The parts of a block, as views into it.
struct PadBlockView {
  std::span<const std::uint8_t> authenticated;  // everything before the ciphertext (GCM's AAD)
  std::span<const std::uint8_t> recipient;
  std::span<const std::uint8_t> wrappedKey;
  std::span<const std::uint8_t> nonce;
  std::span<const std::uint8_t> ciphertext;
  std::span<const std::uint8_t> tag;
};

// Nothing when the bytes are not a block of this format and version, or their lengths do not
// add up to exactly the block.
std::optional<PadBlockView> ParsePadBlock(std::span<const std::uint8_t> block);

// The decrypted records: the sign data and the items by their option bit.
struct PadRecords {
  std::vector<std::uint8_t> signData;
  std::map<std::uint32_t, std::vector<std::uint8_t>> items;
  std::uint32_t carried = 0;  // the bits of the items present
};

// Nothing when the sign data are empty, the records do not fill the plaintext exactly, an item
// bit is unknown or repeated, or an item is longer than kMaxItemSize.
std::optional<PadRecords> ParsePadRecords(std::span<const std::uint8_t> plaintext);

// Decrypts a block with a PKCS #12 key file and its password: 0 and the records, or a
// negative KV_E_ status (ulvastro.h). Every copy of the password and the content key is wiped
// before it returns.
std::int32_t DecryptPadBlock(std::span<const std::uint8_t> block,
                             std::span<const std::uint8_t> keyFile, std::u16string_view password,
                             PadRecords& records);

}  // namespace padlib
