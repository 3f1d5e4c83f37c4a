#pragma once
// CMD5Checksum: the MD5 digest of RFC 1321 over a memory buffer, as a lower-case hexadecimal
// text. The RawFileSeal check is its user.

#include <cstddef>
#include <cstdint>
#include <string>

class CMD5Checksum {
 public:
  CMD5Checksum();
  virtual ~CMD5Checksum() = default;

  // The digest of `length` bytes at `buffer` as 32 lower-case hexadecimal characters. The text
  // comes back by value, so calls do not share a buffer.
  static std::string GetMD5(const std::uint8_t* buffer, std::size_t length);

  // RFC 1321 MD5Update: adds `length` bytes.
  void Update(const std::uint8_t* buffer, std::size_t length);
  // RFC 1321 MD5Final: pads, appends the bit count and gives the digest text; the fixed text
  // "Checksum errors occured!" should the text not come to 32 characters.
  std::string Final();

 protected:
  // The compression of one 64-byte block.
  void Transform(const std::uint8_t block[64]);
  // 64 bytes as 16 little-endian words.
  static void Decode(const std::uint8_t* input, std::uint32_t output[16]);

 private:
  std::uint8_t buffer_[64];
  std::uint32_t count_[2];  // message length in bits, low word first
  std::uint32_t state_[4];  // A, B, C, D
};
