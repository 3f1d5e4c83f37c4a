#pragma once
// Ways to make and read sign-data payloads that do not go through our own code: a plain
// little-endian byte builder, zlib's one-shot calls and OpenSSL's Blowfish. Tests and the
// benchmark compare our record and codecs against these.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace reference {

// Appends little-endian integers to a byte vector.
class ByteWriter {
 public:
  ByteWriter& U16(std::uint16_t v);
  ByteWriter& U32(std::uint32_t v);
  ByteWriter& I32(std::int32_t v) { return U32(static_cast<std::uint32_t>(v)); }
  ByteWriter& Bytes(std::span<const std::uint8_t> bytes);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

struct HeaderFields {
  std::uint32_t version = 10;
  std::uint32_t formatWord = 1;
  std::uint16_t deviceType = 6;
  std::uint16_t flags = 0;
  std::uint16_t xResolution = 1000;
  std::uint16_t yResolution = 1000;
  std::uint16_t padWidth = 2150;
  std::uint16_t padHeight = 1700;
  std::uint16_t timeStep = 4;
  std::uint16_t penUpCount = 0;
  std::uint16_t penDownCount = 0;
  std::uint16_t maxPressure = 1023;
};

struct RawPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t pressure = 0;
  std::uint32_t time = 0;
};

// The 28 header bytes.
std::vector<std::uint8_t> Header(const HeaderFields& h);

// Plain payload: `points` in the record form of `version` (8: x y; 9: x y p; 10: x y p t),
// then one pen-up entry {index, 0} for each index of `penUps`.
std::vector<std::uint8_t> Payload(std::uint32_t version, std::span<const RawPoint> points,
                                  const std::vector<std::uint32_t>& penUps);

// zlib's compress2 at `level`.
std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level = 6);
// zlib's uncompress into at most `capacity` bytes; empty on failure.
std::vector<std::uint8_t> ZlibUncompress(std::span<const std::uint8_t> data, std::size_t capacity);

// OpenSSL's Blowfish (BF_set_key, BF_encrypt/BF_decrypt) in ECB over 8-byte blocks whose halves
// are little-endian words. `data` is zero-padded to a multiple of 8.
std::vector<std::uint8_t> OpenSslBlowfish(std::span<const std::uint8_t> key,
                                          std::span<const std::uint8_t> data, bool encrypt);

// A blob: header + payload, the payload compressed (flag 0x0200, zlib) and then enciphered
// (flag 0x0008, OpenSSL Blowfish under `key`) as `h.flags` say.
std::vector<std::uint8_t> Blob(const HeaderFields& h, std::span<const std::uint8_t> plainPayload,
                               std::span<const std::uint8_t> key);

std::vector<std::uint8_t> FromHex(const std::string& hex);

}  // namespace reference
