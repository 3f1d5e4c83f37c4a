#include "tests/signdata/reference_codecs.h"

// OpenSSL 3 marks the low-level Blowfish calls deprecated; they are exactly the independent
// implementation these tests want.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>
#include <zlib.h>

#include <stdexcept>

namespace reference {

ByteWriter& ByteWriter::U16(std::uint16_t v) {
  bytes_.push_back(static_cast<std::uint8_t>(v));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
  return *this;
}

ByteWriter& ByteWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return *this;
}

ByteWriter& ByteWriter::Bytes(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

std::vector<std::uint8_t> Header(const HeaderFields& h) {
  ByteWriter w;
  w.U32(h.version).U32(h.formatWord).U16(h.deviceType).U16(h.flags);
  w.U16(h.xResolution).U16(h.yResolution).U16(h.padWidth).U16(h.padHeight);
  w.U16(h.timeStep).U16(h.penUpCount).U16(h.penDownCount).U16(h.maxPressure);
  return w.take();
}

std::vector<std::uint8_t> Payload(std::uint32_t version, std::span<const RawPoint> points,
                                  const std::vector<std::uint32_t>& penUps) {
  ByteWriter w;
  for (const RawPoint& p : points) {
    w.I32(p.x).I32(p.y);
    if (version >= 9) w.I32(p.pressure);
    if (version >= 10) w.U32(p.time);
  }
  for (std::uint32_t index : penUps) w.U32(index).U32(0);
  return w.take();
}

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, int level) {
  uLongf size = compressBound(data.size());
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), data.size(), level) != Z_OK) {
    throw std::runtime_error("compress2 failed");
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> ZlibUncompress(std::span<const std::uint8_t> data, std::size_t capacity) {
  std::vector<std::uint8_t> out(capacity);
  uLongf size = capacity;
  if (uncompress(out.data(), &size, data.data(), data.size()) != Z_OK) return {};
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> OpenSslBlowfish(std::span<const std::uint8_t> key,
                                          std::span<const std::uint8_t> data, bool encrypt) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()), key.data());
  std::vector<std::uint8_t> out(data.begin(), data.end());
  out.resize((out.size() + 7) / 8 * 8, 0);
  for (std::size_t at = 0; at < out.size(); at += 8) {
    BF_LONG block[2] = {0, 0};
    for (int half = 0; half < 2; ++half) {
      for (int b = 3; b >= 0; --b) block[half] = (block[half] << 8) | out[at + 4 * half + b];
    }
    if (encrypt) {
      BF_encrypt(block, &schedule);
    } else {
      BF_decrypt(block, &schedule);
    }
    for (int half = 0; half < 2; ++half) {
      for (int b = 0; b < 4; ++b) {
        out[at + 4 * half + b] = static_cast<std::uint8_t>(block[half] >> (8 * b));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> Blob(const HeaderFields& h, std::span<const std::uint8_t> plainPayload,
                               std::span<const std::uint8_t> key) {
  std::vector<std::uint8_t> payload(plainPayload.begin(), plainPayload.end());
  if (h.flags & 0x0200) payload = ZlibCompress(payload, 9);
  if (h.flags & 0x0008) payload = OpenSslBlowfish(key, payload, true);
  ByteWriter w;
  w.Bytes(Header(h)).Bytes(payload);
  return w.take();
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace reference
