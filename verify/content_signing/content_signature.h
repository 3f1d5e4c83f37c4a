#pragma once
// Content-signing fields: PDF form fields whose value is not a signature dictionary but the
// record a signing program wrote when the content of a document was signed on a pad. The record
// is wide text, from the outside in: Base64 (its lines may end in the character reference
// "&#xD;" and a line feed), a zlib stream, UTF-8 text of an XML document whose root element is
// ContentSignature. It carries the pad's RSA signature, the image of the signed content that the
// pad signed, the encrypted sign data, the lengths of the document before and after signing,
// the hash algorithms and what is known of the signer and the pad. docs/content-signing.md
// describes it with every element.
//
// ParseContentSignature decodes one field's record into a fresh ContentSignature: nothing of an
// earlier field can remain in it, whatever elements this record lacks.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"
#include "signdata/rect32.h"

namespace xml {
class XmlDocument;
}

// The title prefix of content-signing fields, compared with case.
inline constexpr std::u16string_view kContentSigningPrefix = u"ondrevik_CS_";

// A form field of the kind that carries content-signing data, wherever it stands: a text field
// (1) or a check box (3) whose title starts with kContentSigningPrefix.
bool IsContentSigningKind(int type, std::u16string_view title);
// Such a field placed on a page (1 or more): one that may carry content-signing data.
bool IsContentSigningField(int type, int page, std::u16string_view title);
// Data of a content-signing field worth reading: more than one character. Shorter data are
// passed over without a message.
inline bool HasContentSigningData(std::u16string_view data) {
  return data.size() > 1;
}

// The values of one record. Texts are as the XML holds them (trimmed of surrounding white
// space); numbers are 0 when their element is missing or holds no digits; byte values are empty
// when their element is missing or does not decode.
struct ContentSignature {
  std::u16string name;          // attribute Name of the root element: the field's name in texts
  std::u16string time;          // Time: when signing started
  Rect32 rect;                  // Rect: the field's rectangle on its page, top-left origin
  std::u16string mode;          // "FullDocument" or "Standard"
  std::u16string hashType;      // which hashes the pad signed: COMBINATION, HASH1 or HASH2
  std::u16string hashAlgo;      // algorithm of the Standard-mode document hash (DocHashAlgo wins)
  std::u16string rsaScheme;     // scheme of the pad's signature ("PSS", ...)
  std::u16string bioAlgorithm;  // algorithm of hash 2 over the biometric part of signData
  std::u16string docAlgorithm;  // algorithm of hash 1 over imageDataStream
  std::int32_t contentLength = 0;   // bytes of the document before it was signed
  std::int32_t revisionLength = 0;  // bytes of the revision that carries the signature
  std::int32_t sdVersion = 11;      // 10: sign data for a PKCS #12 key; else pad-encrypted
  std::u16string bioCertRef;        // the certificate the biometric data were encrypted for
  // SIGNATURE_INFO
  std::u16string company, version, signTime, userId, machine, macAddress, padId, padModel;
  std::u16string padType;                     // the display name of padTypeCode
  std::int32_t padTypeCode = -1;              // PADTYPE as a number
  std::vector<std::uint8_t> rsaSignature;     // the pad's RSA signature
  std::vector<std::uint8_t> imageDataStream;  // the image of the signed content
  std::vector<std::uint8_t> signData;         // the encrypted sign data
  std::vector<std::uint8_t> signingCert;      // DER certificate of the signer (the pad's key)
};

// Statuses of ParseContentSignature below 0: nothing was read.
inline constexpr std::int32_t kContentSignatureTooShort = -1;     // fewer than 4 characters
inline constexpr std::int32_t kContentSignatureNoMemory = -2;     // the decoded data do not fit
inline constexpr std::int32_t kContentSignatureNotBase64 = -3;    // the text is not Base64
inline constexpr std::int32_t kContentSignatureNotInflated = -4;  // no whole zlib stream
// The XML text that a record may inflate to, at most: 100 times the compressed bytes, and
// never more than this.
inline constexpr std::size_t kMaxContentSignatureXml = std::size_t{64} << 20;
// How much larger than its compressed form a record may be. A real record compresses by a
// factor of about 2 (Base64 values and an image inflate poorly); the cap stops a stream that
// inflates without end.
inline constexpr std::size_t kMaxInflationFactor = 100;

// Reads one field's data into `out`, which is first reset. Negative: the data do not decode
// (the statuses above) and only the reset happened. 0: the XML was read; 1: the text was no
// well-formed XML, so every value is empty or 0 (the pad type code 0 with its name).
std::int32_t ParseContentSignature(std::u16string_view fieldData, ContentSignature& out);

// The text of the first node that the XPath `path` selects: 0 when one was found (its text in
// `text`), 1 when none was (`text` empty), negative for a malformed expression.
int SelectNodeText(const xml::XmlDocument& document, std::string_view path, std::u16string& text);
// The attribute Name of the element ContentSignature, as SelectNodeText reports it.
int GetContentSignatureName(const xml::XmlDocument& document, std::u16string& name);

// Base64 text with its "&#xD;" + line feed breaks removed, decoded into `bytes` (replaced): S_OK;
// E_FAIL with `bytes` unchanged when the text does not decode.
HRESULT Base64ToBytes(std::u16string_view text, std::vector<std::uint8_t>& bytes);
// The same for UTF-8 text.
HRESULT Base64ToBytes(std::string_view text, std::vector<std::uint8_t>& bytes);

// Hexadecimal text (pairs of digits of either case) as Base64 text with a carriage return and a
// line feed after every 64 characters and after the last one. E_FAIL with `base64` unchanged for
// empty text or text that is not whole pairs of hexadecimal digits.
HRESULT HexToBase64(std::u16string_view hex, std::u16string& base64);
