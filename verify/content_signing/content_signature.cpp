/*
 * Decodes the text of a content-signing field into a ContentSignature one layer at a time: Base64,
 * zlib, UTF-8, XML. ParseContentSignature drives the layers and hands the loaded document to
 * RecordReader, which fills the record by XPath and reports no missing element. Failure before the
 * XML stage gives a negative status and a record at its defaults. Base64ToBytes serves both the
 * outer layer and the byte values inside the XML, which is why it exists for UTF-16 and for UTF-8.
 * HexToBase64 goes the other way and gives the checker its document checksum.
 */
#include "verify/content_signing/content_signature.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <optional>

#include "platform/crypto/crypt_string.h"
#include "platform/xml/xml_document.h"
#include "signdata/z_compression.h"
#include "verify/keys/pad_hardware_type.h"
#include "verify/keys/sd2_block_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/text_convert.h"

namespace {

constexpr int kTextField = 1;
constexpr int kCheckBox = 3;

// Gives 0 to 15, or -1 for any other character, so a caller must test the sign before packing two
// results into a byte.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads the values of a loaded (or empty) document. Every lookup that finds nothing leaves its
// value as the reset record has it.
class RecordReader {
 public:
  // Both arguments are kept by reference, so the reader must not outlive them;
  // ParseContentSignature uses it as a temporary within one statement.
  RecordReader(const xml::XmlDocument& document, ContentSignature& out)
      : document_(document), out_(out) {}

  void ReadAll() {
    Text("ContentSignature//Time", out_.time);
    out_.rect.left = Number("ContentSignature//Rect//Left");
    out_.rect.top = Number("ContentSignature//Rect//Top");
    out_.rect.right = Number("ContentSignature//Rect//Right");
    out_.rect.bottom = Number("ContentSignature//Rect//Bottom");
    out_.contentLength = Number("ContentSignature//ContentSigning//ContentLength");
    out_.revisionLength = Number("ContentSignature//RSAParams//RevisionLength");
    Text("ContentSignature//ContentSigning//BioCertRef", out_.bioCertRef);
    Text("ContentSignature//RSAParams//HashType", out_.hashType);
    Text("ContentSignature//RSAParams//HashAlgo", out_.hashAlgo);
    // DocHashAlgo goes through a variable of its own: a lookup that finds nothing leaves its text
    // empty, and reading straight into hashAlgo would then wipe the HashAlgo just read.
    std::u16string docHashAlgo;
    Text("ContentSignature//ContentSigning//DocHashAlgo", docHashAlgo);
    if (!docHashAlgo.empty()) out_.hashAlgo = docHashAlgo;
    Text("ContentSignature//RSAParams//BioAlgorithm", out_.bioAlgorithm);
    Text("ContentSignature//RSAParams//DocAlgorithm", out_.docAlgorithm);
    Text("ContentSignature//RSAParams//RSAScheme", out_.rsaScheme);
    Text("ContentSignature//ContentSigning//Mode", out_.mode);
    Text("ContentSignature//SIGNATURE_INFO//COMPANY", out_.company);
    Text("ContentSignature//SIGNATURE_INFO//VERSION", out_.version);
    Text("ContentSignature//SIGNATURE_INFO//SIGN_TIME", out_.signTime);
    Text("ContentSignature//SIGNATURE_INFO//USERID", out_.userId);
    Text("ContentSignature//SIGNATURE_INFO//MACHINE", out_.machine);
    Text("ContentSignature//SIGNATURE_INFO//MACADDRESS", out_.macAddress);
    Text("ContentSignature//SIGNATURE_INFO//PADID", out_.padId);
    Text("ContentSignature//SIGNATURE_INFO//PADMODEL", out_.padModel);
    out_.padTypeCode = Number("ContentSignature//SIGNATURE_INFO//PADTYPE");
    out_.padType = PadHardwareTypeName(static_cast<std::uint32_t>(out_.padTypeCode));
    // A record without SDVersion gets 0 here, not the default 11. CheckContentSignature treats
    // both alike, as it tests only for 10.
    out_.sdVersion = Number("ContentSignature//ContentSigning//SDVersion");
    GetContentSignatureName(document_, out_.name);
    Bytes("ContentSignature//RSAParams//RSASignature", out_.rsaSignature);
    Bytes("ContentSignature//ContentSigning//ImageDataStream", out_.imageDataStream);
    Bytes("ContentSignature//ContentSigning//SignData", out_.signData);
    Bytes("ContentSignature//ContentSigning//SigningCert", out_.signingCert);
  }

 private:
  void Text(const char* path, std::u16string& text) { SelectNodeText(document_, path, text); }
  std::int32_t Number(const char* path) {
    std::u16string text;
    SelectNodeText(document_, path, text);
    return LeadingInteger(text);
  }
  // Straight from the document's UTF-8: a Base64 value of many megabytes is neither widened
  // nor copied (Base64 is ASCII, so any other character fails alike in either encoding).
  void Bytes(const char* path, std::vector<std::uint8_t>& bytes) {
    std::string scratch;
    std::string_view text;
    // The result of the decoding is not looked at: on failure the bytes stay as they were, which
    // is empty after the reset in ParseContentSignature.
    if (document_.SelectSingleNodeUtf8(path, scratch, text) == 0) Base64ToBytes(text, bytes);
  }

  const xml::XmlDocument& document_;
  ContentSignature& out_;
};

}  // namespace

bool IsContentSigningKind(int type, std::u16string_view title) {
  return (type == kTextField || type == kCheckBox) && title.starts_with(kContentSigningPrefix);
}

bool IsContentSigningField(int type, int page, std::u16string_view title) {
  return page >= 1 && IsContentSigningKind(type, title);
}

std::int32_t ParseContentSignature(std::u16string_view fieldData, ContentSignature& out) {
  out = ContentSignature{};
  // Four characters are the smallest whole group of padded Base64, so anything shorter cannot hold
  // a byte of the stream.
  if (fieldData.size() < 4) return kContentSignatureTooShort;
  try {
    std::vector<std::uint8_t> compressed;
    if (FAILED(Base64ToBytes(fieldData, compressed))) return kContentSignatureNotBase64;

    // The whole stream or nothing: a record cut short or damaged is not read in part.
    const std::size_t capacity = compressed.size() > kMaxContentSignatureXml / kMaxInflationFactor
                                     ? kMaxContentSignatureXml
                                     : compressed.size() * kMaxInflationFactor;
    // The capacity is found by dividing before multiplying, so the product cannot overflow. The
    // limit of 67108864 bytes over 100 is 671088: 500 compressed bytes may grow to 50000, while a
    // megabyte is held to the limit.
    std::vector<std::uint8_t> text;
    const int inflated = CZCompression::UncompressWhole(compressed, capacity, text);
    if (inflated == Z_MEM_ERROR) return kContentSignatureNoMemory;
    if (inflated != Z_OK) return kContentSignatureNotInflated;
    compressed = {};

    // The text ends at its first zero byte, as a C string would.
    text.erase(std::find(text.begin(), text.end(), std::uint8_t{0}), text.end());
    // Read as its UTF-16 (a malformed sequence U+FFFD) would be, but parsed where it stands.
    MakeWellFormedUtf8(text);

    xml::XmlDocument document;
    const std::int32_t status = document.LoadXmlUtf8(std::move(text)) ? 0 : 1;
    RecordReader(document, out).ReadAll();
    return status;
  } catch (const std::bad_alloc&) {
    // An allocation can fail halfway through ReadAll, so the record is reset again and holds no
    // mixture of read and default values.
    out = ContentSignature{};
    return kContentSignatureNoMemory;
  }
}

int SelectNodeText(const xml::XmlDocument& document, std::string_view path, std::u16string& text) {
  return document.SelectSingleNode(path, text);
}

int GetContentSignatureName(const xml::XmlDocument& document, std::u16string& name) {
  return document.SelectSingleNode("ContentSignature/@Name", name);
}

namespace {

template <typename Char>
HRESULT DecodeBase64(std::basic_string_view<Char> text, std::vector<std::uint8_t>& bytes) {
  // Most values have no escaped line break: they are decoded where they stand.
  constexpr Char kBreak[] = {'&', '#', 'x', 'D', ';', '\n', 0};
  // Declared outside the branch because text becomes a view into it, which the decoder still reads
  // further down.
  std::basic_string<Char> plain;
  // The pattern ends in a zero because find takes it as a C string, and it is spelt out by
  // character so that one definition fits both character types.
  if (text.find(kBreak) != std::basic_string_view<Char>::npos) {
    plain = WithoutEscapedLineBreaks(text);
    text = plain;
  }
  std::optional<std::vector<std::uint8_t>> decoded = crypto::CryptStringToBinaryBase64(text);
  if (!decoded) return E_FAIL;
  bytes = std::move(*decoded);
  return S_OK;
}

}  // namespace

HRESULT Base64ToBytes(std::u16string_view text, std::vector<std::uint8_t>& bytes) {
  return DecodeBase64(text, bytes);
}

HRESULT Base64ToBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
  return DecodeBase64(text, bytes);
}

HRESULT HexToBase64(std::u16string_view hex, std::u16string& base64) {
  if (hex.empty() || hex.size() % 2 != 0) return E_FAIL;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexDigit(hex[i]);
    const int low = HexDigit(hex[i + 1]);
    if (high < 0 || low < 0) return E_FAIL;
    // The first digit of a pair is the high half: "4F" gives 4 << 4 | 15, which is 79.
    bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  // Assigned only once every pair has been converted, so a bad digit near the end still leaves the
  // caller's text untouched.
  base64 = crypto::CryptBinaryToStringBase64(bytes);
  return S_OK;
}
