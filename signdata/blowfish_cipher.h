#pragma once
// Blowfish (16 rounds, P-array and four S-boxes from the digits of pi) in electronic-codebook
// mode over whole 8-byte blocks. Stored sign data depend on the block byte order used here:
// bytes 0-3 of a block are the left half and bytes 4-7 the right half, each a LITTLE-endian
// uint32 (published test vectors write the halves big-endian).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class CBlowfishCipher {
 public:
  static constexpr std::size_t kBlockSize = 8;
  static constexpr std::size_t kMaxKeyLength = 56;

  // Starts with the unkeyed standard tables; call Initialize before use.
  CBlowfishCipher();

  // Runs the key schedule. A key longer than 56 bytes, or an empty one, is refused: false, and
  // the cipher keeps its previous state.
  bool Initialize(std::span<const std::uint8_t> key);

  void EncryptBlock(std::uint32_t& left, std::uint32_t& right) const;
  void DecryptBlock(std::uint32_t& left, std::uint32_t& right) const;

  // `length` rounded up to a multiple of 8.
  static std::size_t GetOutputLength(std::size_t length);

  // Enciphers ceil(source.size() / 8) blocks into `destination`, the last one completed with
  // zero bytes. `destination` may be the very same bytes as `source` (in place) and must hold
  // the rounded length. Returns the rounded length, or 0 when the destination is too small.
  std::size_t Encode(std::span<const std::uint8_t> source,
                     std::span<std::uint8_t> destination) const;

  // Deciphers the blocks that start at 0, 8, 16, ... below source.size(). A last block shorter
  // than 8 bytes is deciphered from a zero-padded copy (never read past the source).
  // `destination` may be the same bytes as `source` and must hold the rounded length; false
  // when it does not.
  bool Decode(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) const;

  // Convenience forms returning a new buffer of the rounded length.
  std::vector<std::uint8_t> Encode(std::span<const std::uint8_t> source) const;
  std::vector<std::uint8_t> Decode(std::span<const std::uint8_t> source) const;

 private:
  // Enciphers or deciphers the blocks of `source` into `out` (which holds the rounded length).
  template <bool kEncrypt>
  void Blocks(std::span<const std::uint8_t> source, std::uint8_t* out) const;

  std::array<std::uint32_t, 18> p_;
  std::array<std::array<std::uint32_t, 256>, 4> s_;
};
