#include "verifier/core/signature_info.h"

#include <algorithm>

#include "platform/crypto/crypt_string.h"
#include "platform/xml/xml_document.h"
#include "verify/hex_text.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

struct Child {
  const char* query;
  std::u16string SignatureInfoTexts::*text;
};

constexpr Child kChildren[] = {
    {"SIGNATURE_INFO/SIGN_TIME", &SignatureInfoTexts::timestamp},
    {"SIGNATURE_INFO/PADMODEL", &SignatureInfoTexts::padModel},
    {"SIGNATURE_INFO/VERSION", &SignatureInfoTexts::version},
    {"SIGNATURE_INFO/USERID", &SignatureInfoTexts::user},
    {"SIGNATURE_INFO/MACHINE", &SignatureInfoTexts::machine},
    {"SIGNATURE_INFO/PADID", &SignatureInfoTexts::padId},
};

// Loads the text and checks that SIGNATURE_INFO is its root element.
HRESULT Load(xml::XmlDocument& document, std::u16string_view text) {
  if (!document.LoadXml(text)) return E_FAIL;
  return document.CountNodes("SIGNATURE_INFO") == 1 ? S_OK : S_FALSE;
}

void ReadTexts(const xml::XmlDocument& document, SignatureInfoTexts& texts) {
  for (const Child& child : kChildren) {
    if (auto value = document.SelectSingleNodeText(child.query)) texts.*child.text = *value;
  }
}

}  // namespace

HRESULT ParseSignatureInfo(std::u16string_view xml, SignatureInfoTexts& texts) {
  xml::XmlDocument document;
  const HRESULT hr = Load(document, xml);
  if (hr != S_OK) return hr;
  ReadTexts(document, texts);
  return S_OK;
}

std::u16string SignatureInfoText(std::span<const std::uint8_t> xml) {
  const bool littleEndian = xml.size() >= 2 && xml[0] == 0xFF && xml[1] == 0xFE;
  const bool bigEndian = xml.size() >= 2 && xml[0] == 0xFE && xml[1] == 0xFF;
  if (littleEndian || bigEndian) {
    std::u16string text;
    text.reserve(xml.size() / 2);
    for (std::size_t i = 2; i + 1 < xml.size(); i += 2) {
      const char16_t unit = littleEndian ? static_cast<char16_t>(xml[i] | xml[i + 1] << 8)
                                         : static_cast<char16_t>(xml[i] << 8 | xml[i + 1]);
      if (unit == 0) break;
      text.push_back(unit);
    }
    return text;
  }
  std::size_t start = 0;
  if (xml.size() >= 3 && xml[0] == 0xEF && xml[1] == 0xBB && xml[2] == 0xBF) start = 3;
  const auto begin = xml.begin() + static_cast<std::ptrdiff_t>(start);
  const auto end = std::find(begin, xml.end(), std::uint8_t{0});
  return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(xml.data()) + start,
                                      static_cast<std::size_t>(end - begin)));
}

HRESULT ParseSignatureInfoWithSignData(std::span<const std::uint8_t> xml,
                                       std::vector<std::uint8_t>& signData,
                                       std::string& documentHash, SignatureInfoTexts& texts) {
  xml::XmlDocument document;
  HRESULT hr = Load(document, SignatureInfoText(xml));
  if (hr != S_OK) return hr;
  ReadTexts(document, texts);
  if (auto hash = document.SelectSingleNodeText("SIGNATURE_INFO/DOCHASH")) {
    documentHash = ToAnsiCodePage(*hash);
  }
  if (auto data = document.SelectSingleNodeText("SIGNATURE_INFO/SIGN_DATA")) {
    // Text that does not decode leaves what the caller holds; the result tells it.
    auto decoded = crypto::CryptStringToBinaryBase64(std::u16string_view(*data));
    if (!decoded) return E_FAIL;
    signData = std::move(*decoded);
  }
  return hr;
}

}  // namespace dokmora
