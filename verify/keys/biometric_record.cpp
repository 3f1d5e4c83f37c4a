#include "verify/keys/biometric_record.h"

#include <algorithm>
#include <optional>

#include "platform/crypto/crypt_string.h"
#include "signdata/sign_data_blob.h"
#include "verify/keys/sd2_block_text.h"
#include "verify/text_convert.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string_view AsText(const Bytes& block) {
  return {reinterpret_cast<const char*>(block.data()), block.size()};
}

// The first occurrence of `tag` that leaves at least one byte after it (the record's writer
// never ends a block with a tag); npos when there is none.
std::size_t FindTag(std::string_view text, std::string_view tag) {
  if (text.size() <= tag.size()) return std::string_view::npos;
  const std::size_t found = text.find(tag);
  return found != std::string_view::npos && found + tag.size() < text.size()
             ? found
             : std::string_view::npos;
}

// The value after the tag at `at`: up to the next '<' or the end of the block.
std::u16string ValueAfter(std::string_view text, std::size_t at, std::string_view tag) {
  const std::size_t start = at + tag.size();
  const std::size_t end = text.find('<', start);
  return AnsiToUtf16(text.substr(start, end == std::string_view::npos ? text.npos : end - start));
}

// A range that starts at byte 0 ("0 N") is the signed length N; any other value is kept as it
// stands (a range that does not start at 0 then reads as no length).
std::u16string RangeLength(std::u16string value) {
  std::size_t at = value.find_first_not_of(u' ');
  if (at == std::u16string::npos || value[at] != u'0') return value;
  const std::size_t blanks = value.find_first_not_of(u' ', at + 1);
  if (blanks == at + 1 || blanks == std::u16string::npos) return value;
  return value.substr(blanks);
}

struct TagRule {
  std::string_view tag;
  std::u16string BiometricRecordTags::*target;
  enum class Change { kNone, kAlgorithm, kRange } change;
};

const TagRule kRules[] = {
    {"<PADSERIALNUMBER>", &BiometricRecordTags::padSerial, TagRule::Change::kNone},
    {"<padid>", &BiometricRecordTags::padSerial, TagRule::Change::kNone},
    {"<padmodel>", &BiometricRecordTags::padModel, TagRule::Change::kNone},
    {"<PADMODELNUMBER>", &BiometricRecordTags::padModel, TagRule::Change::kNone},
    {"<docHash>", &BiometricRecordTags::documentHash, TagRule::Change::kNone},
    {"<hash>", &BiometricRecordTags::documentHash, TagRule::Change::kNone},
    {"<DOC-HASH VALUE>", &BiometricRecordTags::documentHash, TagRule::Change::kNone},
    {"<docAlgorithm>", &BiometricRecordTags::hashAlgorithm, TagRule::Change::kNone},
    {"<algorithm>", &BiometricRecordTags::hashAlgorithm, TagRule::Change::kNone},
    {"<DOC-HASH ALGO>", &BiometricRecordTags::hashAlgorithm, TagRule::Change::kAlgorithm},
    {"<contentLength>", &BiometricRecordTags::signedLength, TagRule::Change::kNone},
    {"<DOC-HASH RANGE>", &BiometricRecordTags::signedLength, TagRule::Change::kRange},
    {"<DOC-HASH FILELENGTH>", &BiometricRecordTags::signedLength, TagRule::Change::kRange},
    {"<MACHINE>", &BiometricRecordTags::machine, TagRule::Change::kNone},
    {"<machine>", &BiometricRecordTags::machine, TagRule::Change::kNone},
};

constexpr std::string_view kRawTag = "<SIGN_DATA>";
constexpr std::string_view kRawClose = "</SIGN_DATA>";
constexpr std::string_view kBase64Tag = "<biometric>";
constexpr std::string_view kBase64Close = "</biometric>";

// The sign data of the record, or nothing when its tag is there but the data are not: no
// closing tag, or nothing before it. `block` itself when neither tag is there.
std::optional<Bytes> SignData(const Bytes& block) {
  const std::string_view text = AsText(block);
  if (const std::size_t at = FindTag(text, kRawTag); at != std::string_view::npos) {
    // Raw bytes may hold anything, so the data end at the last closing tag: a record enciphered
    // in 8-byte blocks ends with padding after it.
    const std::size_t start = at + kRawTag.size();
    const std::size_t end = text.rfind(kRawClose);
    if (end == std::string_view::npos || end <= start) return std::nullopt;
    return Bytes(block.begin() + static_cast<std::ptrdiff_t>(start),
                 block.begin() + static_cast<std::ptrdiff_t>(end));
  }
  if (const std::size_t at = FindTag(text, kBase64Tag); at != std::string_view::npos) {
    const std::size_t start = at + kBase64Tag.size();
    const std::size_t end = text.find(kBase64Close, start);
    if (end == std::string_view::npos || end <= start) return std::nullopt;
    std::string base64 = WithoutEscapedLineBreaks(text.substr(start, end - start));
    std::replace(base64.begin(), base64.end(), ' ', '+');
    if (auto decoded = crypto::CryptStringToBinaryBase64(std::string_view(base64))) {
      return std::move(*decoded);
    }
    return block;
  }
  return block;
}

// The text from `start` up to the next '<' (or the end); empty when `start` lies past the end.
std::u16string UpToTag(std::u16string_view text, std::size_t start) {
  if (start >= text.size()) return {};
  const std::u16string_view rest = text.substr(start);
  return std::u16string(rest.substr(0, rest.find(u'<')));
}

// The text after the first `tag`, up to the next '<'; nothing when the text lacks the tag.
std::optional<std::u16string> AfterTag(std::u16string_view text, std::u16string_view tag) {
  const std::size_t at = text.find(tag);
  if (at == text.npos) return std::nullopt;
  return UpToTag(text, at + tag.size());
}

// The last two rules of the user and the machine readers: an XML text kept escaped inside the
// XML ("&lt;userId&gt;...&lt;/userId&gt;"), else the bare word.
std::optional<std::u16string> EscapedOrWord(std::u16string_view text,
                                            std::u16string_view escapedTag,
                                            std::u16string_view escapedClose,
                                            std::u16string_view word) {
  if (const std::size_t at = text.find(escapedTag); at != text.npos) {
    const std::u16string rest = ReplaceAll(text.substr(at + escapedTag.size()), escapedClose, u"<");
    return UpToTag(rest, 0);
  }
  if (const std::size_t at = text.find(word); at != text.npos) {
    // The word, then the two characters of its escaped closing bracket or of "=\"".
    return UpToTag(text, at + word.size() + 2);
  }
  return std::nullopt;
}

}  // namespace

HRESULT FindBiometricRecordTags(std::vector<std::uint8_t>& block, BiometricRecordTags& tags) {
  tags.hashAlgorithm.clear();
  tags.documentHash.clear();
  tags.signedLength.clear();
  if (block.empty()) return S_OK;

  const std::string_view text = AsText(block);
  for (const TagRule& rule : kRules) {
    const std::size_t at = FindTag(text, rule.tag);
    if (at == std::string_view::npos) continue;
    std::u16string value = ValueAfter(text, at, rule.tag);
    switch (rule.change) {
      case TagRule::Change::kAlgorithm:
        if (value == u"SHA256") value = u"SHA-256";
        break;
      case TagRule::Change::kRange:
        value = RangeLength(std::move(value));
        break;
      case TagRule::Change::kNone:
        break;
    }
    tags.*rule.target = std::move(value);
  }

  std::optional<Bytes> signData = SignData(block);
  if (!signData) return E_FAIL;
  block = std::move(*signData);

  constexpr std::size_t kFlagsOffset = 10;
  constexpr std::size_t kDeviceTypeOffset = 8;
  if (block.size() >= 12) {
    block[kFlagsOffset] &= static_cast<std::uint8_t>(~kSignDataFlagHeaderBlock);
    tags.deviceType =
        static_cast<std::uint32_t>(block[kDeviceTypeOffset] | (block[kDeviceTypeOffset + 1] << 8));
  }
  return S_OK;
}

std::uint32_t ParseSignedLength(std::u16string_view text) {
  const std::size_t first = text.find_first_not_of(u' ');
  if (first == text.npos) return 0;
  const std::size_t last = text.find_last_not_of(u' ');
  std::uint64_t value = 0;
  for (char16_t c : text.substr(first, last - first + 1)) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + static_cast<std::uint64_t>(c - u'0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<std::uint32_t>(value);
}

HRESULT GetRecordUserId(std::u16string_view xmlInfo, std::u16string& user) {
  if (xmlInfo.empty()) return E_FAIL;
  std::optional<std::u16string> found = AfterTag(xmlInfo, u"<USERID>");
  if (!found) {
    constexpr std::u16string_view kOpen = u"<userId>";
    const std::size_t open = xmlInfo.find(kOpen);
    const std::size_t close = xmlInfo.find(u"</userId>");
    if (open != xmlInfo.npos && close != xmlInfo.npos && open < close) {
      const std::size_t start = open + kOpen.size();
      found = std::u16string(xmlInfo.substr(start, close > start ? close - start : 0));
    }
  }
  if (!found) found = AfterTag(xmlInfo, u"<SIGN_INHABER_NAME>");
  if (!found) found = EscapedOrWord(xmlInfo, u";userId&gt;", u"&lt;/userId", u"userId");
  if (!found) return E_FAIL;
  user = std::move(*found);
  return S_OK;
}

void GetRecordVersion(std::u16string_view xmlInfo, std::u16string& version) {
  version.clear();
  constexpr std::u16string_view kOpen = u"<VERSION>";
  // Upper-casing keeps every position, so the tags are found in any case.
  const std::u16string upper = UpperAscii(xmlInfo);
  const std::size_t open = upper.find(kOpen);
  const std::size_t close = upper.find(u"</VERSION>");
  if (open == xmlInfo.npos || close == xmlInfo.npos || close < open + kOpen.size()) return;
  version = std::u16string(xmlInfo.substr(open + kOpen.size(), close - open - kOpen.size()));
}

void GetRecordEncoding(std::u16string_view xmlInfo, std::u16string& encoding) {
  const std::u16string upper = UpperAscii(xmlInfo);
  const std::u16string_view text = upper;
  const std::size_t open = text.find(u"<?");
  const std::size_t close = text.find(u"?>");
  if (open == text.npos || close == text.npos || close < open + 2) return;
  std::u16string_view declaration = text.substr(open + 2, close - open - 2);
  for (std::u16string_view marker : {u"ENCODING", u"=", u"\""}) {
    const std::size_t at = declaration.find(marker);
    if (at == declaration.npos) return;
    declaration = declaration.substr(at + marker.size());
  }
  const std::size_t end = declaration.find(u'"');
  if (end == declaration.npos) return;
  std::u16string value(declaration.substr(0, end));
  value.erase(std::remove(value.begin(), value.end(), u' '), value.end());
  encoding = std::move(value);
}

HRESULT GetRecordMachine(std::u16string_view xmlInfo, std::u16string& machine) {
  if (xmlInfo.empty()) return E_FAIL;
  std::optional<std::u16string> found = AfterTag(xmlInfo, u"<MACHINE>");
  if (!found) found = AfterTag(xmlInfo, u"<machine>");
  if (!found) found = EscapedOrWord(xmlInfo, u";machine&gt;", u"&lt;/machine", u"machine");
  if (!found) return E_FAIL;
  machine = std::move(*found);
  return S_OK;
}
