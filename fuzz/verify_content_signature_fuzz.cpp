// Input: a first byte that chooses the form, then
//  - 0: the UTF-8 text of an XML record, which the harness packs as a field carries it (zlib,
//       Base64 broken into lines by "&#xD;" and a line feed), so the XML reading is reached;
//  - 1: the sign data of a record, whose biometric part is looked for;
//  - anything else: the field's text itself, one character per byte.
// Each field is also asked whether it is written as the signing software writes a record, and a
// packed XML record must read as its text widened to UTF-16 reads.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/crypt_string.h"
#include "platform/padlib/content_signing_block.h"
#include "platform/xml/xml_document.h"
#include "verify/content_signing/content_signature.h"
#include "verify/content_signing/record_encoding.h"
#include "verify/text_convert.h"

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

// Whether the record reads as its text widened to UTF-16 reads: the whole text loaded as
// UTF-16, each value's text widened and decoded from there, as the reader once read every record
// (it now parses the UTF-8 in place).
bool ReadsAsWidened(std::string_view xml, std::int32_t status, const ContentSignature& record) {
  xml::XmlDocument document;
  const std::int32_t widened = document.LoadXml(Utf8ToUtf16(xml.substr(0, xml.find('\0')))) ? 0 : 1;
  std::u16string name, time, user;
  document.SelectSingleNode("ContentSignature/@Name", name);
  document.SelectSingleNode("ContentSignature//Time", time);
  document.SelectSingleNode("ContentSignature//SIGNATURE_INFO//USERID", user);
  std::vector<std::uint8_t> image, signData, signature;
  const auto bytes = [&](const char* path, std::vector<std::uint8_t>& out) {
    std::u16string text;
    if (document.SelectSingleNode(path, text) == 0) Base64ToBytes(std::u16string_view(text), out);
  };
  bytes("ContentSignature//ContentSigning//ImageDataStream", image);
  bytes("ContentSignature//ContentSigning//SignData", signData);
  bytes("ContentSignature//RSAParams//RSASignature", signature);
  return status == widened && record.name == name && record.time == time && record.userId == user &&
         record.imageDataStream == image && record.signData == signData &&
         record.rsaSignature == signature;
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
  if (data[0] == 0 && status >= 0 &&
      !ReadsAsWidened({reinterpret_cast<const char*>(data + 1), size - 1}, status, record)) {
    __builtin_trap();
  }
  // A record packed as the signing software packs it (zlib, lines of 64) reads as written.
  const RecordEncoding encoding = CheckRecordEncoding(field);
  if (data[0] == 0 && !field.empty() && encoding != RecordEncoding::kAsWritten) __builtin_trap();
  return 0;
}
