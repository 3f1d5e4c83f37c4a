#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "signdata/blowfish_cipher.h"
#include "tests/signdata/reference_codecs.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
  Bytes b(n);
  for (auto& v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

// Reverses the byte order of each 4-byte half of every 8-byte block.
Bytes SwapHalves(Bytes b) {
  for (std::size_t i = 0; i + 4 <= b.size(); i += 4) std::reverse(b.begin() + i, b.begin() + i + 4);
  return b;
}

CBlowfishCipher Keyed(const Bytes& key) {
  CBlowfishCipher cipher;
  EXPECT_TRUE(cipher.Initialize(key));
  return cipher;
}

TEST(BlowfishCipher, MatchesOpenSslOnRandomKeysAndData) {
  std::mt19937 rng(20240611);
  for (std::size_t keyLength = 1; keyLength <= CBlowfishCipher::kMaxKeyLength; ++keyLength) {
    const Bytes key = RandomBytes(rng, keyLength);
    const Bytes data = RandomBytes(rng, 8 * (1 + rng() % 40));
    CBlowfishCipher cipher = Keyed(key);
    const Bytes ours = cipher.Encode(data);
    ASSERT_EQ(ours, reference::OpenSslBlowfish(key, data, true)) << "key length " << keyLength;
    EXPECT_EQ(cipher.Decode(ours), data);
    EXPECT_EQ(cipher.Decode(data), reference::OpenSslBlowfish(key, data, false));
  }
}

// Published vectors print each block with big-endian halves; ours are little-endian.
struct Vector {
  const char* key;
  const char* plain;
  const char* cipher;
};
constexpr Vector kPublished[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
};

TEST(BlowfishCipher, PublishedVectorsHoldWithReversedHalves) {
  for (const Vector& v : kPublished) {
    CBlowfishCipher cipher = Keyed(reference::FromHex(v.key));
    const Bytes plain = reference::FromHex(v.plain);
    const Bytes expected = reference::FromHex(v.cipher);
    EXPECT_EQ(SwapHalves(cipher.Encode(SwapHalves(plain))), expected) << v.key;
    EXPECT_EQ(SwapHalves(cipher.Decode(SwapHalves(expected))), plain) << v.key;
    if (SwapHalves(plain) != plain) {
      EXPECT_NE(cipher.Encode(plain), expected) << "taken as printed the vector must not hold";
    }
  }
  // The block functions take the halves as numbers, so the printed form holds for them.
  CBlowfishCipher cipher = Keyed(reference::FromHex("FEDCBA9876543210"));
  std::uint32_t l = 0x01234567, r = 0x89ABCDEF;
  cipher.EncryptBlock(l, r);
  EXPECT_EQ(l, 0x0ACEAB0Fu);
  EXPECT_EQ(r, 0xC6A0A28Du);
  cipher.DecryptBlock(l, r);
  EXPECT_EQ(l, 0x01234567u);
  EXPECT_EQ(r, 0x89ABCDEFu);
}

TEST(BlowfishCipher, OutputLengthRoundsUpToWholeBlocks) {
  const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 8}, {7, 8}, {8, 8}, {9, 16}};
  for (auto [in, out] : cases) EXPECT_EQ(CBlowfishCipher::GetOutputLength(in), out) << in;
}

TEST(BlowfishCipher, ShortLastBlockIsCompletedWithZeros) {
  std::mt19937 rng(7);
  CBlowfishCipher cipher = Keyed(RandomBytes(rng, 16));
  for (std::size_t length : {1u, 5u, 8u, 13u, 31u}) {
    const Bytes data = RandomBytes(rng, length);
    Bytes padded = data;
    padded.resize(CBlowfishCipher::GetOutputLength(length), 0);

    Bytes out(padded.size(), 0xAA);
    EXPECT_EQ(cipher.Encode(data, out), padded.size());
    EXPECT_EQ(out, cipher.Encode(padded));

    // In place: the buffer holds the rounded length, the input is its first `length` bytes.
    Bytes inPlace = padded;
    std::fill(inPlace.begin() + static_cast<std::ptrdiff_t>(length), inPlace.end(), 0x55);
    EXPECT_EQ(cipher.Encode(std::span(inPlace).first(length), inPlace), padded.size());
    EXPECT_EQ(inPlace, out);

    // Decoding gives back the input followed by the zero padding.
    EXPECT_EQ(cipher.Decode(out), padded);
    Bytes decodedInPlace = out;
    EXPECT_TRUE(cipher.Decode(decodedInPlace, decodedInPlace));
    EXPECT_EQ(decodedInPlace, padded);
  }
}

TEST(BlowfishCipher, IncompleteSourceIsDecodedFromAZeroPaddedCopy) {
  std::mt19937 rng(11);
  CBlowfishCipher cipher = Keyed(RandomBytes(rng, 56));
  const Bytes source = RandomBytes(rng, 21);  // exactly 21 bytes: reading byte 21 would be caught
  Bytes padded = source;
  padded.resize(24, 0);
  EXPECT_EQ(cipher.Decode(source), cipher.Decode(padded));
  Bytes tooSmall(16);
  EXPECT_FALSE(cipher.Decode(source, tooSmall));
  EXPECT_EQ(cipher.Encode(source, tooSmall), 0u);
}

TEST(BlowfishCipher, RefusedKeyLeavesTheScheduleAsItWas) {
  std::mt19937 rng(3);
  const Bytes key = RandomBytes(rng, 20);
  CBlowfishCipher cipher = Keyed(key);
  const Bytes data = RandomBytes(rng, 64);
  const Bytes before = cipher.Encode(data);
  EXPECT_FALSE(cipher.Initialize(RandomBytes(rng, 57)));
  EXPECT_FALSE(cipher.Initialize({}));
  EXPECT_EQ(cipher.Encode(data), before);
  EXPECT_TRUE(cipher.Initialize(RandomBytes(rng, 56)));
  EXPECT_NE(cipher.Encode(data), before);
}

}  // namespace
