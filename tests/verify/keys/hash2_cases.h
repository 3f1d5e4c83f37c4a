#pragma once
// The hash-2 cases of make_bio_fixtures.py (hash2_cases.txt) and what the tests need around
// them: the pad certificate as the SD2Block gives it, and the openssl check of each case.

#include <cstdint>
#include <string>
#include <vector>

struct SignatureFieldInfo;

namespace keytest {

struct Hash2Case {
  std::string name;
  std::string scheme;
  std::string mode;
  std::string hash1Algorithm;
  std::vector<std::uint8_t> hash1;
  std::vector<std::uint8_t> hash2;
  std::vector<std::uint8_t> signature;
  std::string certificate;  // file name in KeyDir()
  std::string peer;         // oid:DIGEST:HEX, raw:HEX, pss:DIGEST:SALT:HEX or none
  std::string expected;     // "valid" or "invalid"
};

std::vector<Hash2Case> ReadHash2Cases();
const Hash2Case& FindCase(const std::vector<Hash2Case>& cases, const std::string& name);

// Fills the record as a pad's SD2Block would: scheme, mode, hash-1 algorithm, and the pad's
// certificate as Base64 broken into lines by "&#xD;" and a line feed.
void ApplyCase(const Hash2Case& c, SignatureFieldInfo& record);

// The DER of a PEM certificate in KeyDir(), and Base64 of bytes.
std::vector<std::uint8_t> CertificateDer(const std::string& file);
std::u16string Base64(const std::vector<std::uint8_t>& bytes);

}  // namespace keytest
