/*
 * Reads the hash-2 cases from a text file with one case per line and turns a case into the record
 * that the signature check works on. ReadHash2Cases splits and decodes the lines, FindCase picks
 * one by name, and ApplyCase copies its settings and certificate text into a record. The hashes
 * and the signature stay in the case, for the test to pass on itself. CertificateDer and Base64
 * convert between Base64 text and bytes, and share the PEM reading with ApplyCase.
 */
#include "tests/verify/keys/hash2_cases.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/verify/keys/key_fixtures.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace keytest {

namespace {

// Empty parts between separators are kept, but an empty part at the very end is lost: "a||b" gives
// three parts and "a|" gives one.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Joins the lines between the PEM markers without line breaks. A file that cannot be opened gives
// an empty string.
std::string PemBody(const std::string& file) {
  std::ifstream in(KeyDir() / file);
  std::string line;
  std::string body;
  while (std::getline(in, line)) {
    if (line.rfind("-----", 0) != 0) body += line;
  }
  return body;
}

// Returns -1 for characters outside the alphabet, including the padding sign '='.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::vector<Hash2Case> ReadHash2Cases() {
  std::ifstream in(BioDir() / "hash2_cases.txt");
  std::vector<Hash2Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Split(line, '|');
    // Lines without exactly ten fields are passed over silently, and so is a line whose last field
    // is empty, since Split drops that one.
    if (f.size() != 10) continue;
    cases.push_back(
        {f[0], f[1], f[2], f[3], FromHex(f[4]), FromHex(f[5]), FromHex(f[6]), f[7], f[8], f[9]});
  }
  return cases;
}

// The result refers into `cases`, so the vector must outlive it and must not be changed meanwhile.
const Hash2Case& FindCase(const std::vector<Hash2Case>& cases, const std::string& name) {
  for (const Hash2Case& c : cases) {
    if (c.name == name) return c;
  }
  throw std::runtime_error("no hash-2 case " + name);
}

void ApplyCase(const Hash2Case& c, SignatureFieldInfo& record) {
  record.rsaScheme = Utf8ToUtf16(c.scheme);
  record.securityMode = Utf8ToUtf16(c.mode);
  record.hash1Algorithm = Utf8ToUtf16(c.hash1Algorithm);
  const std::string body = PemBody(c.certificate);
  std::u16string text;
  // The break goes between lines only: 130 characters become pieces of 64, 64 and 2 with two
  // breaks.
  for (std::size_t at = 0; at < body.size(); at += 64) {
    if (at > 0) text += u"&#xD;\n";
    text += Utf8ToUtf16(body.substr(at, 64));
  }
  record.padSigningCert = text;
}

// Collects six bits per character and writes a byte whenever eight are there; older bits are cut
// off by the cast. For "TWE=", T and W (19, 22) give 1238, and 1238 >> 4 is 77, 'M', with four
// bits left. E then completes 97, 'a'. The '=' is skipped and the last two bits are dropped.
std::vector<std::uint8_t> CertificateDer(const std::string& file) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (char c : PemBody(file)) {
    const int v = Base64Value(c);
    if (v < 0) continue;
    bits = bits << 6 | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return out;
}

// Takes three bytes at a time as a 24-bit number, with 0 for bytes past the end and '=' for the
// digits they would fill. The single byte 0x4D gives the digits 19 and 16, so "TQ==".
std::u16string Base64(const std::vector<std::uint8_t>& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::u16string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                            (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out.push_back(static_cast<char16_t>(alphabet[n >> 18 & 63]));
    out.push_back(static_cast<char16_t>(alphabet[n >> 12 & 63]));
    out.push_back(i + 1 < bytes.size() ? static_cast<char16_t>(alphabet[n >> 6 & 63]) : u'=');
    out.push_back(i + 2 < bytes.size() ? static_cast<char16_t>(alphabet[n & 63]) : u'=');
  }
  return out;
}

}  // namespace keytest
