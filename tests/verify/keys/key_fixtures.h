#pragma once
// The fixtures of the key tests, made once per build by the generators in tests/fixtures/:
// key files, certificates and PKCS #12 files by the openssl command line
// (make_key_files.py), encrypted bio data, pad blocks, SD2Blocks and pad signatures by
// python3-cryptography (make_bio_fixtures.py) with the build's deployment secrets. They are
// made again when a generator or the secrets file changes.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keytest {

// The folder of make_key_files.py's output.
const std::filesystem::path& KeyDir();
// The folder of make_bio_fixtures.py's output.
const std::filesystem::path& BioDir();

std::vector<std::uint8_t> Read(const std::filesystem::path& file);
// "key=value" lines of a .items file.
std::map<std::string, std::string> ReadItems(const std::filesystem::path& file);
std::vector<std::uint8_t> FromHex(const std::string& hex);
std::string ToHex(const std::vector<std::uint8_t>& bytes, bool upper = false);

// A path as the verifier's UTF-16 text.
std::u16string PathText(const std::filesystem::path& file);

// The byte at `at` of a file's copy changed; for tampering tests.
std::vector<std::uint8_t> Flipped(std::vector<std::uint8_t> bytes, std::size_t at,
                                  std::uint8_t mask = 0x01);

}  // namespace keytest
