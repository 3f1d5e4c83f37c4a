#include "verify/signatures/pdf_signature_dictionary.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/crypto/certificate.h"
#include "platform/crypto/cms.h"
#include "platform/crypto/crypt_string.h"
#include "platform/xml/xml_document.h"
#include "verify/hex_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"
#include "verify/signatures/byte_range_verification.h"
#include "verify/signatures/document_seal.h"
#include "verify/signatures/document_verification.h"
#include "verify/signatures/range_shape.h"
#include "verify/text_convert.h"

namespace {

constexpr std::u16string_view kMakerFilter = u"ondrevik.folvane";
constexpr std::u16string_view kSubFilterSha1 = u"adbe.pkcs7.sha1";
constexpr std::u16string_view kSubFilterDetached = u"adbe.pkcs7.detached";
constexpr std::u16string_view kSubFilterCades = u"ETSI.CAdES.detached";
constexpr std::u16string_view kSubFilterTimestamp = u"ETSI.RFC3161";
constexpr std::u16string_view kSubFilterX509 = u"adbe.x509.rsa_sha1";
// More certificates than any signer's chain has: /Cert is refused beyond this.
constexpr std::size_t kMaxCertificates = 64;

enum class Reader { kVerification, kDecryption };

bool IsDetached(std::u16string_view subFilter) {
  // CAdES signatures are detached CMS signatures like adbe.pkcs7.detached.
  return EqualsNoCase(subFilter, kSubFilterDetached) || EqualsNoCase(subFilter, kSubFilterCades);
}

bool IsStandardSubFilter(std::u16string_view subFilter) {
  return EqualsNoCase(subFilter, kSubFilterSha1) || IsDetached(subFilter) ||
         EqualsNoCase(subFilter, kSubFilterTimestamp);
}

// adbe.x509.rsa_sha1 as the public format writes it: the certificates in /Cert, no /Certsize
// (with which the maker's own writer marks its certificate text, read by ReadKeys). The seal
// carries no certificate: a dictionary without /Cert keeps the seal's path.
bool IsStandardX509(std::u16string_view subFilter, std::int32_t makerCertificateCount,
                    std::u16string_view text) {
  return makerCertificateCount <= 0 && EqualsNoCase(subFilter, kSubFilterX509) &&
         text.find(u"/Cert ") != std::u16string_view::npos;
}

// The DER certificates of /Cert, the signer's first; empty when /Cert is missing or malformed.
std::vector<crypto::Der> CertificatesOfCertKey(std::u16string_view text,
                                               const DictionaryTextIndex& index) {
  std::optional<std::vector<std::vector<std::uint8_t>>> strings =
      ReadDictionaryStrings(text, u"/Cert ", kMaxCertificates, &index);
  if (!strings || strings->empty()) return {};
  return std::move(*strings);
}

// The keys of one dictionary text, read with one index of its delimiters.
class KeyReader {
 public:
  explicit KeyReader(std::u16string_view text) : text_(text), index_(text) {}
  std::u16string_view text() const { return text_; }
  const DictionaryTextIndex& index() const { return index_; }

  // One key's search with a fresh work buffer; true and the value in `field` when found.
  bool Read(std::u16string_view key, char16_t open, char16_t close, std::u16string& field) const {
    std::u16string buffer;
    if (!Find(key, open, close, buffer)) return false;
    field = std::move(buffer);
    return true;
  }
  bool Find(std::u16string_view key, char16_t open, char16_t close, std::u16string& out) const {
    return FindDictionaryValue(text_, key, open, close, out, &index_);
  }

 private:
  std::u16string_view text_;
  DictionaryTextIndex index_;
};

// Which delimiters a key was found in.
enum class Found { kNo, kParentheses, kAngleBrackets };

// A key in parentheses, else (where `angleToo`) in angle brackets; the alternatives share one
// work buffer.
Found ReadKeyEither(const KeyReader& keys, std::u16string_view key, bool angleToo,
                    std::u16string& field) {
  std::u16string buffer;
  Found found = Found::kNo;
  if (keys.Find(key, u'(', u')', buffer)) {
    found = Found::kParentheses;
  } else if (angleToo && keys.Find(key, u'<', u'>', buffer)) {
    found = Found::kAngleBrackets;
  }
  if (found != Found::kNo) field = std::move(buffer);
  return found;
}

std::u16string Trimmed(std::u16string_view text) {
  auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

std::u16string DecimalText(int n) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return digits;
}

// Where each numbered part's key first occurs, found in one pass, so that a dictionary with
// very many parts is not searched from its start for each of them.
class BioDataPartIndex {
 public:
  explicit BioDataPartIndex(std::u16string_view text) {
    static constexpr std::u16string_view kPrefix = u"/bPRO_sigBioData";
    for (std::size_t pos = text.find(kPrefix); pos != std::u16string_view::npos;
         pos = text.find(kPrefix, pos + 1)) {
      std::size_t end = pos + kPrefix.size();
      while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
      if (end == pos + kPrefix.size() || end >= text.size() || text[end] != u' ') continue;
      afterKey_.emplace(
          std::u16string(text.substr(pos + kPrefix.size(), end - pos - kPrefix.size())), end + 1);
    }
  }
  // Where the part's key first ends (after its blank); npos when it does not occur.
  std::size_t AfterKey(const std::u16string& number) const {
    const auto found = afterKey_.find(number);
    return found == afterKey_.end() ? std::u16string_view::npos : found->second;
  }

 private:
  std::map<std::u16string, std::size_t> afterKey_;  // emplace keeps the first occurrence
};

// The numbered parts that follow "/bPRO_sigBioData ": for n = 1, 2, 3, ... "/bPRO_sigBioData"
// + n + " " in angle brackets, else in parentheses; the first part that is missing or empty
// ends them. The parts of a dictionary are parts of its text, so together they never hold more
// characters than it: a text whose parts would (values that run into each other) ends there.
void AppendBioDataParts(const KeyReader& keys, std::u16string& bioData) {
  const std::u16string_view text = keys.text();
  const BioDataPartIndex parts(text);
  for (int part = 1;; ++part) {
    const std::size_t afterKey = parts.AfterKey(DecimalText(part));
    if (afterKey == std::u16string_view::npos) break;
    char16_t open = u'<', close = u'>';
    std::optional<DictionaryValueSpan> span =
        LocateDictionaryValue(text, afterKey, open, close, &keys.index());
    if (!span || !span->closed) {
      open = u'(';
      close = u')';
      span = LocateDictionaryValue(text, afterKey, open, close, &keys.index());
    }
    if (!span || !span->closed || span->end == span->start) break;
    if (bioData.size() + (span->end - span->start) > text.size()) break;
    const std::u16string value = DictionaryValueText(text, *span, open, close);
    if (value.empty()) break;
    bioData += value;
  }
}

// The declared texts decoded for display. A value that is no string (one that the reader takes
// by its delimiters all the same) is shown as read.
void ReadDeclaredTexts(SignatureFieldInfo& record, const KeyReader& keys) {
  auto decoded = [&](std::u16string_view key, const std::u16string& asRead) {
    const std::optional<std::vector<std::uint8_t>> bytes =
        ReadDictionaryString(keys.text(), key, &keys.index());
    if (!bytes) return asRead;
    return PdfTextStringToUtf16(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  };
  record.shown.name = decoded(u"/Name ", record.name);
  record.shown.reason = decoded(u"/Reason ", record.reason);
  record.shown.location = decoded(u"/Location ", record.location);
  record.shown.contactInfo = decoded(u"/ContactInfo ", {});
  record.shown.signingTime = decoded(u"/M ", record.signingTime);
}

struct CertificateText {
  std::u16string text;
  std::int32_t count = 0;
};

// Everything both readers take from the dictionary; returns whether the biometric data came
// from "/bPRO_sigBioData " in angle brackets.
bool ReadKeys(SignatureFieldInfo& record, const KeyReader& keys, Reader reader,
              CertificateText& certificate) {
  const bool verification = reader == Reader::kVerification;
  std::u16string value;
  if (keys.Read(u"/ByteRange ", u'[', u']', value)) record.byteRange = Trimmed(value);
  {
    std::u16string contents;
    keys.Find(u"/Contents ", u'<', u'>', contents);
    record.contents = std::move(contents);  // always assigned, empty when absent
  }
  keys.Read(u"/M ", u'(', u')', record.signingTime);
  ReadKeyEither(keys, u"/Location ", verification, record.location);
  if (const Found found = ReadKeyEither(keys, u"/Reason ", verification, value);
      found != Found::kNo) {
    // The backslashes of escapes go; a value in angle brackets ends before a last ')'. A
    // literal string's own last ')' (an escaped or a balanced one) is part of the reason.
    std::erase(value, u'\\');
    if (found == Found::kAngleBrackets && value.size() > 1 && value.back() == u')') {
      value.pop_back();
    }
    record.reason = std::move(value);
  }
  if (keys.Read(u"/Filter ", u'/', u'\n', value)) record.filter = ReplaceAll(value, u"#20", u" ");
  keys.Read(u"/SubFilter ", u'/', u'\n', record.subFilter);
  ReadKeyEither(keys, u"/Name ", verification, record.name);
  {
    std::u16string buffer;
    bool found = keys.Find(u"/OndrevikXMLInfo ", u'(', u')', buffer);
    if (!verification) {
      found = found || keys.Find(u"/OndrevikXMLInfo ", u'<', u'>', buffer) ||
              keys.Find(u"/ADBE_Build ", u'(', u')', buffer) ||
              keys.Find(u"/SI_ARCHIVINFO ", u'(', u')', buffer);
    }
    if (found) record.xmlInfo = std::move(buffer);
  }
  if (!verification) {
    if (!keys.Read(u"/bPRO_sigBioCertRef ", u'(', u')', record.bioCertRef)) {
      GetBioCertificateReference(record, record.xmlInfo);
    }
    keys.Read(u"/bPRO_sigDeviceModel ", u'(', u')', record.deviceModel);
    keys.Read(u"/bPRO_sigDeviceMakerContact ", u'(', u')', record.deviceMakerContact);
    keys.Read(u"/bPRO_sigDeviceMaker ", u'(', u')', record.deviceMaker);
    keys.Read(u"/bPRO_sigDeviceId ", u'(', u')', record.deviceId);
    keys.Read(u"/bPRO_sigVersion ", u'(', u')', record.sigVersion);
    keys.Read(u"/bPRO_sigSoftwareVersion ", u'(', u')', record.softwareVersion);
    keys.Read(u"/bPRO_sigSoftwareMakerContact ", u'(', u')', record.softwareMakerContact);
    keys.Read(u"/bPRO_sigSoftwareMaker ", u'(', u')', record.softwareMaker);
  }

  // The biometric data: the maker's ciphered data whole, or the signature's bio data followed
  // by its numbered parts.
  bool bioDataInAngleBrackets = false;
  {
    std::u16string buffer;
    if (keys.Find(u"/OndrevikCipheredData ", u'(', u')', buffer) ||
        keys.Find(u"/OndrevikCipheredData ", u'<', u'>', buffer)) {
      record.bioData = std::move(buffer);
    } else {
      bioDataInAngleBrackets = keys.Find(u"/bPRO_sigBioData ", u'<', u'>', buffer);
      if (bioDataInAngleBrackets || keys.Find(u"/bPRO_sigBioData ", u'(', u')', buffer)) {
        record.bioData = std::move(buffer);
        AppendBioDataParts(keys, record.bioData);
      }
    }
  }
  if (!verification) {
    std::u16string version;
    if (keys.Read(u"/prop_SDVersion ", u'(', u')', version)) record.sdVersion = version;
  }
  if (keys.Read(u"/Certsize ", u'(', u')', value)) {
    certificate.count = LeadingInteger(value);
    ExtractDictionaryCertificate(keys.text(), certificate.text, certificate.count);
  }
  ReadDeclaredTexts(record, keys);
  return bioDataInAngleBrackets;
}

}  // namespace

HRESULT ReadPdfSignatureDictionary(SignatureFieldInfo& record, std::u16string_view dictionary) {
  record.Reset();
  if (dictionary.empty()) return E_FAIL;
  CertificateText certificate;
  ReadKeys(record, KeyReader(dictionary), Reader::kVerification, certificate);
  return S_OK;
}

HRESULT VerifyPdfSignatureDictionary(SignatureFieldInfo& record, DocumentVerification& document,
                                     std::u16string_view dictionary, bool& valid,
                                     int* byteRangeStatus) {
  valid = false;
  int statusStore = kByteRangeNotChecked;
  int& status = byteRangeStatus ? *byteRangeStatus : statusStore;
  status = kByteRangeNotChecked;
  record.Reset();
  if (dictionary.empty()) return E_FAIL;

  CertificateText certificate;
  const KeyReader keys(dictionary);
  ReadKeys(record, keys, Reader::kVerification, certificate);
  const bool standardX509 = IsStandardX509(record.subFilter, certificate.count, dictionary);

  // The text that the check verifies.
  std::u16string_view signatureText;
  bool haveSignatureText = false;
  if (standardX509) {
    haveSignatureText = true;  // checked with the certificates of /Cert, below
  } else if (certificate.count > 0) {
    signatureText = EqualsNoCase(record.subFilter, kSubFilterTimestamp)
                        ? std::u16string_view(record.contents)
                        : std::u16string_view(certificate.text);
    haveSignatureText = true;
  } else if (IsStandardSubFilter(record.subFilter)) {
    signatureText = record.contents;
    haveSignatureText = true;
  }

  if (EqualsNoCase(record.filter, kMakerFilter)) {
    record.failure = SignatureFailure::kMakerFilter;
    return kMakerFilterSignature;
  }
  // No signature of a standard kind: the maker's DictionarySeal, which is no signature. (A
  // standard signature with an empty value takes the seal's path too, and stays an invalid
  // signature.)
  record.sealed = !haveSignatureText;

  // Ranges of another shape than a signature's are refused whatever they prove. Ranges that
  // are not four integers at all fail in the check itself, with its own status.
  record.rangeShape = CheckRangeShape(record.byteRange, record.contents, document.reader());
  if (record.rangeShape != RangeShape::kSignature && ParseByteRange(record.byteRange)) {
    status = kByteRangeMismatch;
    return E_FAIL;
  }

  if (standardX509) {
    // A signature whatever its entries hold: one that cannot be read is invalid, never a seal.
    const std::vector<crypto::Der> certificates = CertificatesOfCertKey(dictionary, keys.index());
    const HRESULT result =
        VerifyX509RsaSha1(record, document, certificates, HexTextToBytes(record.contents), status);
    valid = status == kByteRangeMatch || status == kByteRangeMatchWithMoreBytes;
    return result;
  }

  if (!haveSignatureText || signatureText.empty()) {
    // The DictionarySeal. Where a signature was to be checked and its text is empty, there is
    // no signature: a seal that holds there is a seal's verdict all the same, never a
    // signature's.
    if (haveSignatureText) record.failure = SignatureFailure::kNoSignatureValue;
    const HRESULT hashed = HashByteRangeSha1(record, document);
    if (hashed < 0) return hashed;
    const HRESULT sealed = VerifySeal(record, valid);
    status = valid ? MatchStatus(record.fileSize, record.signedEnd) : kByteRangeMismatch;
    if (valid) {
      record.sealed = true;
      record.failure = SignatureFailure::kNone;
    }
    return sealed;
  }

  const std::vector<std::uint8_t> signature = HexTextToBytes(signatureText);
  HRESULT result = E_FAIL;
  if (EqualsNoCase(record.subFilter, kSubFilterSha1)) {
    result = VerifyPkcs7Sha1(record, document, signature, status);
  } else if (IsDetached(record.subFilter)) {
    result = VerifyPkcs7Detached(record, document, signature, status);
  } else if (EqualsNoCase(record.subFilter, kSubFilterTimestamp)) {
    // A document time stamp carries its content (the TSTInfo): its signature is checked as
    // such and its message imprint against the ranges.
    result = VerifyRfc3161Timestamp(record, document, signature, status);
  } else {
    // Any other sub-filter with a certificate: the decoded text is the certificate, and
    // /Contents holds the bare RSA signature.
    const std::vector<std::uint8_t> rsaSignature = HexTextToBytes(record.contents);
    if (signature.empty() || rsaSignature.empty() || document.path().empty()) {
      record.failure = signature.empty()      ? SignatureFailure::kUnreadableCertificate
                       : rsaSignature.empty() ? SignatureFailure::kNoSignatureValue
                                              : SignatureFailure::kUnreadableRanges;
      return E_FAIL;
    }
    result = VerifyX509RsaSignature(record, document, signature, rsaSignature, status);
  }
  valid = status == kByteRangeMatch || status == kByteRangeMatchWithMoreBytes;
  return result;
}

HRESULT VerifyPdfSignatureDictionary(SignatureFieldInfo& record,
                                     const std::filesystem::path& document,
                                     std::u16string_view dictionary, bool& valid,
                                     int* byteRangeStatus) {
  DocumentVerification verification(document, record.trustStoreFolder);
  return VerifyPdfSignatureDictionary(record, verification, dictionary, valid, byteRangeStatus);
}

HRESULT ReadPdfSignatureBioData(SignatureFieldInfo& record, std::u16string_view dictionary,
                                std::vector<std::uint8_t>& bioData) {
  record.Reset();
  if (dictionary.empty()) return E_FAIL;

  CertificateText certificate;
  const KeyReader keys(dictionary);
  const bool bioDataInAngleBrackets = ReadKeys(record, keys, Reader::kDecryption, certificate);

  std::u16string_view sourceText;
  if (IsStandardX509(record.subFilter, certificate.count, dictionary)) {
    const std::vector<crypto::Der> certificates = CertificatesOfCertKey(dictionary, keys.index());
    if (!certificates.empty()) record.SetSignerCertificate(certificates.front());
  } else if (certificate.count > 0) {
    sourceText = certificate.text;
  } else if (IsStandardSubFilter(record.subFilter)) {
    sourceText = record.contents;
  }

  if (EqualsNoCase(record.filter, kMakerFilter) &&
      (record.sigVersion.size() <= 2 || record.bioData.empty())) {
    record.bioData = record.contents;
  }

  if (!sourceText.empty()) {
    const std::vector<std::uint8_t> source = HexTextToBytes(sourceText);
    if (IsDetached(record.subFilter) || EqualsNoCase(record.subFilter, kSubFilterTimestamp)) {
      std::vector<std::uint8_t> signer;
      if (GetSignerCertificateOfPkcs7(source, signer) >= 0) record.SetSignerCertificate(signer);
    } else {
      record.SetSignerCertificate(source);
    }
  }

  if (record.bioData.size() <= 10) return E_FAIL;
  static constexpr std::u16string_view kEscapedLineBreak = u"\\r\\n";
  bool base64 =
      bioDataInAngleBrackets || record.bioData.find(kEscapedLineBreak) != std::u16string::npos;
  for (char16_t c : record.bioData) base64 = base64 || c < u'0' || c > u'F';

  if (base64) {
    const std::u16string text = ReplaceAll(record.bioData, kEscapedLineBreak, u"");
    std::optional<std::vector<std::uint8_t>> decoded = crypto::CryptStringToBinaryBase64(text);
    if (!decoded) return E_FAIL;
    bioData = std::move(*decoded);
  } else {
    bioData = HexTextToBytes(record.bioData);
  }
  return S_OK;
}

void GetBioCertificateReference(SignatureFieldInfo& record, std::u16string_view xml) {
  xml::XmlDocument document;
  document.LoadXml(xml);  // as loadXML, whose result is not looked at
  std::optional<std::u16string> text =
      document.SelectSingleNodeText("SIGNATURE_INFO//CERT//BIOENC_FILENAME");
  if (!text) text = document.SelectSingleNodeText("SIGNATURE_INFO//CERT//CIPHERENC_FILENAME");
  if (text) record.bioCertFileName = std::move(*text);
}

std::u16string GetCertificateInfoFromXml(const SignatureFieldInfo& record) {
  xml::XmlDocument document;
  document.LoadXml(record.xmlInfo);
  return document.SelectSingleNodeText("SIGNATURE_INFO//CERTIFICATE_INFO").value_or(u"");
}

bool IsPluginSignature(const SignatureFieldInfo& record) {
  for (std::u16string_view marker : {u"<VERSION>KvFolvane Acrobat PlugIn", u"<VERSION>9.",
                                     u"<PLUGIN_VER>pelvopdf", u"<PLUGIN_VER>PelvoPDF"}) {
    if (record.xmlInfo.find(marker) != std::u16string::npos) return true;
  }
  return record.filter.find(kMakerFilter) != std::u16string::npos;
}

HRESULT GetLastCertificateOfPkcs7(std::span<const std::uint8_t> message,
                                  std::vector<std::uint8_t>& certificate) {
  const std::vector<crypto::Der> certificates = crypto::CertificatesOfPkcs7(message);
  if (certificates.empty() || certificates.back().empty()) return E_FAIL;
  certificate = certificates.back();
  return S_OK;
}

HRESULT GetSignerCertificateOfPkcs7(std::span<const std::uint8_t> message,
                                    std::vector<std::uint8_t>& certificate) {
  if (std::optional<crypto::Der> signer = crypto::SignerCertificateOfPkcs7(message)) {
    certificate = std::move(*signer);
    return S_OK;
  }
  return GetLastCertificateOfPkcs7(message, certificate);
}
