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

// The 16 rounds over one block with the tables in local pointers, so the compiler keeps them in
// registers across the buffer loops (stores to the byte buffers could otherwise alias them).
template <bool kEncrypt>
inline void Rounds(const std::uint32_t* p, const std::uint32_t* s0, const std::uint32_t* s1,
                   const std::uint32_t* s2, const std::uint32_t* s3, std::uint32_t& left,
                   std::uint32_t& right) {
  auto f = [&](std::uint32_t x) {
    return ((s0[x >> 24] + s1[(x >> 16) & 0xFF]) ^ s2[(x >> 8) & 0xFF]) + s3[x & 0xFF];
  };
  std::uint32_t l = left;
  std::uint32_t r = right;
  if constexpr (kEncrypt) {
    // Two rounds per step: the halves trade places without a swap.
    for (int round = 0; round < 16; round += 2) {
      l ^= p[round];
      r ^= f(l);
      r ^= p[round + 1];
      l ^= f(r);
    }
    l ^= p[16];
    r ^= p[17];
  } else {
    for (int round = 17; round > 1; round -= 2) {
      l ^= p[round];
      r ^= f(l);
      r ^= p[round - 1];
      l ^= f(r);
    }
    l ^= p[1];
    r ^= p[0];
  }
  left = r;
  right = l;
}

}  // namespace

CBlowfishCipher::CBlowfishCipher()
    : p_(blowfish_tables::kInitialP), s_(blowfish_tables::kInitialS) {}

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
  Rounds<true>(p_.data(), s_[0].data(), s_[1].data(), s_[2].data(), s_[3].data(), left, right);
}

void CBlowfishCipher::DecryptBlock(std::uint32_t& left, std::uint32_t& right) const {
  Rounds<false>(p_.data(), s_[0].data(), s_[1].data(), s_[2].data(), s_[3].data(), left, right);
}

template <bool kEncrypt>
void CBlowfishCipher::Blocks(std::span<const std::uint8_t> source, std::uint8_t* out) const {
  const std::uint32_t* p = p_.data();
  const std::uint32_t* s0 = s_[0].data();
  const std::uint32_t* s1 = s_[1].data();
  const std::uint32_t* s2 = s_[2].data();
  const std::uint32_t* s3 = s_[3].data();
  const std::size_t length = source.size();
  const std::size_t whole = length - length % kBlockSize;
  const std::uint8_t* in = source.data();
  for (std::size_t offset = 0; offset < whole; offset += kBlockSize) {
    std::uint32_t l = LoadLittleEndian(in + offset);
    std::uint32_t r = LoadLittleEndian(in + offset + 4);
    Rounds<kEncrypt>(p, s0, s1, s2, s3, l, r);
    StoreLittleEndian(out + offset, l);
    StoreLittleEndian(out + offset + 4, r);
  }
  if (whole < length) {
    // The short last block is completed with zeros from a copy (never read past the source);
    // memmove, since source and destination may be the same bytes.
    std::uint8_t block[kBlockSize] = {};
    std::memmove(block, in + whole, length - whole);
    std::uint32_t l = LoadLittleEndian(block);
    std::uint32_t r = LoadLittleEndian(block + 4);
    Rounds<kEncrypt>(p, s0, s1, s2, s3, l, r);
    StoreLittleEndian(out + whole, l);
    StoreLittleEndian(out + whole + 4, r);
  }
}

std::size_t CBlowfishCipher::GetOutputLength(std::size_t length) {
  return length % kBlockSize == 0 ? length : length + (kBlockSize - length % kBlockSize);
}

std::size_t CBlowfishCipher::Encode(std::span<const std::uint8_t> source,
                                    std::span<std::uint8_t> destination) const {
  const std::size_t rounded = GetOutputLength(source.size());
  if (destination.size() < rounded) return 0;
  Blocks<true>(source, destination.data());
  return rounded;
}

bool CBlowfishCipher::Decode(std::span<const std::uint8_t> source,
                             std::span<std::uint8_t> destination) const {
  if (destination.size() < GetOutputLength(source.size())) return false;
  Blocks<false>(source, destination.data());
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
