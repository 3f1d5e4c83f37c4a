/*
 * Computes an MD5 digest in memory and gives it as hexadecimal text. Input goes through Update,
 * which collects bytes in a 64-byte buffer and runs Transform on each full block, mixing it into
 * the four state words. Final pads the message through that same Update and then prints the state,
 * so a message is any number of Update calls followed by one Final.
 */
#include "verify/signatures/md5_checksum.h"

#include <cstring>

namespace {

// `n` must lie between 1 and 31, since a shift by 32 is undefined; the amounts in kShift run from
// 4 to 23.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

constexpr std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & y) | (~x & z);
}
constexpr std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return (x & z) | (y & ~z);
}
constexpr std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return x ^ y ^ z;
}
constexpr std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return y ^ (x | ~z);
}

// The sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|) and the shift amounts.
constexpr std::uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// One row per round of 16 steps; within a round the four amounts repeat, picked by i % 4.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
void Encode(const std::uint32_t* input, std::uint8_t* output, std::size_t words) {
  for (std::size_t i = 0; i < words; ++i) {
    output[4 * i] = static_cast<std::uint8_t>(input[i]);
    output[4 * i + 1] = static_cast<std::uint8_t>(input[i] >> 8);
    output[4 * i + 2] = static_cast<std::uint8_t>(input[i] >> 16);
    output[4 * i + 3] = static_cast<std::uint8_t>(input[i] >> 24);
  }
}

}  // namespace

CMD5Checksum::CMD5Checksum() : buffer_{}, count_{0, 0} {
  state_[0] = 0x67452301;
  state_[1] = 0xEFCDAB89;
  state_[2] = 0x98BADCFE;
  state_[3] = 0x10325476;
}

std::string CMD5Checksum::GetMD5(const std::uint8_t* buffer, std::size_t length) {
  CMD5Checksum checksum;
  checksum.Update(buffer, length);
  return checksum.Final();
}

void CMD5Checksum::Decode(const std::uint8_t* input, std::uint32_t output[16]) {
  for (int i = 0; i < 16; ++i) {
    output[i] = static_cast<std::uint32_t>(input[4 * i]) |
                static_cast<std::uint32_t>(input[4 * i + 1]) << 8 |
                static_cast<std::uint32_t>(input[4 * i + 2]) << 16 |
                static_cast<std::uint32_t>(input[4 * i + 3]) << 24;
  }
}

void CMD5Checksum::Transform(const std::uint8_t block[64]) {
  std::uint32_t x[16];
  Decode(block, x);
  std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 64; ++i) {
    const int round = i / 16;
    std::uint32_t f;
    int k;
    switch (round) {
      case 0:
        f = F(b, c, d);
        k = i;
        break;
      case 1:
        f = G(b, c, d);
        // The word order differs by round: here step 16 takes word 81 % 16 = 1 and step 17 word 86
        // % 16 = 6.
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = H(b, c, d);
        k = (3 * i + 5) % 16;
        break;
      default:
        f = I(b, c, d);
        k = (7 * i) % 16;
        break;
    }
    const std::uint32_t rotated = RotateLeft(a + f + x[k] + kT[i], kShift[round][i % 4]);
    // The registers move one place per step, and `c` must take the old `b` before `b` changes.
    // After 64 steps, a multiple of four, each is back in its own place for the additions below.
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void CMD5Checksum::Update(const std::uint8_t* input, std::size_t length) {
  if (length == 0) return;
  // Bytes already waiting in the buffer: the bit count divided by 8, modulo 64. It must be read
  // before the count grows.
  std::size_t index = (count_[0] >> 3) & 0x3F;
  // The bit count, with carry into the high word; length >> 29 carries the bits that do not fit.
  const auto lengthBits = static_cast<std::uint32_t>(length << 3);
  // An unsigned sum smaller than its addend has wrapped, which is the carry.
  if ((count_[0] += lengthBits) < lengthBits) ++count_[1];
  count_[1] += static_cast<std::uint32_t>(static_cast<std::uint64_t>(length) >> 29);

  const std::size_t partLength = 64 - index;
  std::size_t i = 0;
  if (length >= partLength) {
    std::memcpy(&buffer_[index], input, partLength);
    Transform(buffer_);
    // Whole blocks are hashed straight from the input. With 60 bytes waiting and 10 new ones, 4
    // complete the buffer, this loop does not run, and 6 are kept below.
    for (i = partLength; i + 63 < length; i += 64) Transform(&input[i]);
    index = 0;
  }
  std::memcpy(&buffer_[index], &input[i], length - i);
}

std::string CMD5Checksum::Final() {
  std::uint8_t bits[8];
  // The count is saved before padding, because the Update calls below add to it.
  Encode(count_, bits, 2);
  const std::size_t index = (count_[0] >> 3) & 0x3F;
  // Pads to 56 modulo 64, leaving 8 bytes for the count: 3 waiting bytes get 53, while 56 get 64
  // and spill into another block.
  const std::size_t padLength = index < 56 ? 56 - index : 120 - index;
  static constexpr std::uint8_t kPadding[64] = {0x80};
  Update(kPadding, padLength);
  Update(bits, 8);

  std::uint8_t digest[16];
  Encode(state_, digest, 4);
  std::string text;
  static constexpr char kDigits[] = "0123456789abcdef";
  for (std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  if (text.size() != 32) return "Checksum errors occured!";
  return text;
}
