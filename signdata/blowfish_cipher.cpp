#include "signdata/blowfish_cipher.h"

#include <algorithm>
#include <cstring>

#include "signdata/blowfish_tables.h"

namespace {

std::uint32_t LoadLittleEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

void StoreLittleEndian(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

CBlowfishCipher::CBlowfishCipher()
    : p_(blowfish_tables::kInitialP), s_(blowfish_tables::kInitialS) {}

inline std::uint32_t CBlowfishCipher::F(std::uint32_t x) const {
  return ((s_[0][x >> 24] + s_[1][(x >> 16) & 0xFF]) ^ s_[2][(x >> 8) & 0xFF]) + s_[3][x & 0xFF];
}

bool CBlowfishCipher::Initialize(std::span<const std::uint8_t> key) {
  if (key.empty() || key.size() > kMaxKeyLength) return false;
  p_ = blowfish_tables::kInitialP;
  s_ = blowfish_tables::kInitialS;

  // The key bytes are folded into the P-array four at a time, big-endian, wrapping around.
  std::size_t k = 0;
  for (auto& word : p_) {
    std::uint32_t data = 0;
    for (int b = 0; b < 4; ++b) {
      data = (data << 8) | key[k];
      k = (k + 1) % key.size();
    }
    word ^= data;
  }

  std::uint32_t left = 0;
  std::uint32_t right = 0;
  for (std::size_t i = 0; i < p_.size(); i += 2) {
    EncryptBlock(left, right);
    p_[i] = left;
    p_[i + 1] = right;
  }
  for (auto& box : s_) {
    for (std::size_t i = 0; i < box.size(); i += 2) {
      EncryptBlock(left, right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
  return true;
}

void CBlowfishCipher::EncryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  // Two rounds per step: the halves trade places without a swap.
  for (int round = 0; round < 16; round += 2) {
    l ^= p_[round];
    r ^= F(l);
    r ^= p_[round + 1];
    l ^= F(r);
  }
  l ^= p_[16];
  r ^= p_[17];
  left = r;
  right = l;
}

void CBlowfishCipher::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  std::uint32_t l = left;
  std::uint32_t r = right;
  for (int round = 17; round > 1; round -= 2) {
    l ^= p_[round];
    r ^= F(l);
    r ^= p_[round - 1];
    l ^= F(r);
  }
  l ^= p_[1];
  r ^= p_[0];
  left = r;
  right = l;
}

std::size_t CBlowfishCipher::GetOutputLength(std::size_t length) {
  return length % kBlockSize == 0 ? length : length + (kBlockSize - length % kBlockSize);
}

std::size_t CBlowfishCipher::Encode(std::span<const std::uint8_t> source,
                                    std::span<std::uint8_t> destination) const {
  const std::size_t length = source.size();
  const std::size_t rounded = GetOutputLength(length);
  if (destination.size() < rounded) return 0;
  const std::size_t whole = length - length % kBlockSize;
  const std::uint8_t* in = source.data();
  std::uint8_t* out = destination.data();
  for (std::size_t offset = 0; offset < whole; offset += kBlockSize) {
    std::uint32_t l = LoadLittleEndian(in + offset);
    std::uint32_t r = LoadLittleEndian(in + offset + 4);
    EncryptBlock(l, r);
    StoreLittleEndian(out + offset, l);
    StoreLittleEndian(out + offset + 4, r);
  }
  if (whole < length) {
    // The short last block is completed with zeros; memmove, since source and destination may
    // be the same bytes.
    std::uint8_t block[kBlockSize] = {};
    std::memmove(block, in + whole, length - whole);
    std::uint32_t l = LoadLittleEndian(block);
    std::uint32_t r = LoadLittleEndian(block + 4);
    EncryptBlock(l, r);
    StoreLittleEndian(out + whole, l);
    StoreLittleEndian(out + whole + 4, r);
  }
  return rounded;
}

bool CBlowfishCipher::Decode(std::span<const std::uint8_t> source,
                             std::span<std::uint8_t> destination) const {
  const std::size_t length = source.size();
  if (destination.size() < GetOutputLength(length)) return false;
  const std::size_t whole = length - length % kBlockSize;
  const std::uint8_t* in = source.data();
  std::uint8_t* out = destination.data();
  for (std::size_t offset = 0; offset < whole; offset += kBlockSize) {
    std::uint32_t l = LoadLittleEndian(in + offset);
    std::uint32_t r = LoadLittleEndian(in + offset + 4);
    DecryptBlock(l, r);
    StoreLittleEndian(out + offset, l);
    StoreLittleEndian(out + offset + 4, r);
  }
  if (whole < length) {
    std::uint8_t block[kBlockSize] = {};
    std::memmove(block, in + whole, length - whole);
    std::uint32_t l = LoadLittleEndian(block);
    std::uint32_t r = LoadLittleEndian(block + 4);
    DecryptBlock(l, r);
    StoreLittleEndian(out + whole, l);
    StoreLittleEndian(out + whole + 4, r);
  }
  return true;
}

std::vector<std::uint8_t> CBlowfishCipher::Encode(std::span<const std::uint8_t> source) const {
  std::vector<std::uint8_t> out(GetOutputLength(source.size()));
  Encode(source, out);
  return out;
}

std::vector<std::uint8_t> CBlowfishCipher::Decode(std::span<const std::uint8_t> source) const {
  std::vector<std::uint8_t> out(GetOutputLength(source.size()));
  Decode(source, out);
  return out;
}
