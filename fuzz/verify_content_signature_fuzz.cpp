// Input: a first byte that chooses the form, then
//  - 0: the UTF-8 text of an XML record, which the harness packs as a field carries it (zlib,
//       Base64 broken into lines by "&#xD;" and a line feed), so the XML reading is reached;
//  - 1: the sign data of a record, whose biometric part is looked for;
//  - anything else: the field's text itself, one character per byte.
// Each field is also asked whether it is written as the signing software writes a record.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/crypt_string.h"
#include "platform/padlib/content_signing_block.h"
#include "verify/content_signature.h"
#include "verify/record_encoding.h"

namespace {

std::u16string PackRecord(const std::uint8_t* xml, std::size_t size) {
  uLongf length = compressBound(static_cast<uLong>(size));
  std::vector<std::uint8_t> stream(length);
  if (compress2(stream.data(), &length, xml, static_cast<uLong>(size), 1) != Z_OK) return {};
  stream.resize(length);
  std::u16string text = crypto::CryptBinaryToStringBase64(stream);
  // The platform's CR LF breaks written as a signing program escapes them.
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'\r') {
      out += u"&#xD;";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] == 1) {
    const std::span<const std::uint8_t> signData(data + 1, size - 1);
    if (const auto part = padlib::FindBiometricPart(signData)) {
      if (part->length == 0 || part->offset + part->length > signData.size()) __builtin_trap();
    }
    return 0;
  }
  std::u16string field;
  if (data[0] == 0) {
    field = PackRecord(data + 1, size - 1);
  } else {
    field.assign(data + 1, data + size);
  }
  ContentSignature record;
  const std::int32_t status = ParseContentSignature(field, record);
  // A record that was not read holds nothing.
  if (status < 0 && (!record.signData.empty() || !record.time.empty() || record.sdVersion != 11)) {
    __builtin_trap();
  }
  if (status > 1) __builtin_trap();
  // A record packed as the signing software packs it (zlib, lines of 64) reads as written.
  const RecordEncoding encoding = CheckRecordEncoding(field);
  if (data[0] == 0 && !field.empty() && encoding != RecordEncoding::kAsWritten) __builtin_trap();
  return 0;
}
