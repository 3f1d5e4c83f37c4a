/*
 * Checks CMD5Checksum against fixed digests and against OpenSSL's MD5, both in one call over a
 * whole buffer and through Update calls that end in Final.
 */
#include "verify/signatures/md5_checksum.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

namespace {

std::string Md5(std::string_view text) {
  return CMD5Checksum::GetMD5(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string OpenSslMd5(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first and lowercase, so byte 0xd4 becomes "d4", the form GetMD5 and Final must
    // return for the strings to match.
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0xF]);
  }
  return text;
}

TEST(CMD5Checksum, Rfc1321TestSuite) {
  EXPECT_EQ(Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5("a"), "0cc175b9c0f1b6a831c399e269772661");
  EXPECT_EQ(Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(Md5("abcdefghijklmnopqrstuvwxyz"), "c3fcd3d76192e4007dfb496cca67e13b");
  EXPECT_EQ(Md5("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
            "d174ab98d277d9f5a5611c2c9f419d9f");
  EXPECT_EQ(Md5("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(CMD5Checksum, AgreesWithOpenSslOnEveryLengthUpTo300) {
  // The fixed seed gives the same bytes on each run, so a length that fails can be reproduced.
  std::mt19937 random(1321);
  std::vector<std::uint8_t> bytes(300);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  // Starts at 0 to include empty input; 301 lengths meet each remainder modulo the 64-byte block
  // at least four times.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    EXPECT_EQ(CMD5Checksum::GetMD5(prefix.data(), n), OpenSslMd5(prefix)) << n;
  }
}

TEST(CMD5Checksum, UpdatesInPiecesEqualOneUpdate) {
  std::vector<std::uint8_t> bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  // MD5 padding needs 9 bytes, so 55 still fits one block and 56 spills into a second; 63, 64 and
  // 65 straddle the block size itself.
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 129u}) {
    CMD5Checksum checksum;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      // The last piece may be short: with 55, eighteen full pieces reach 990 and 10 bytes remain.
      checksum.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
    }
    EXPECT_EQ(checksum.Final(), OpenSslMd5(bytes)) << piece;
  }
}

}  // namespace
