#pragma once
// Readers of a SIGNATURE_INFO document, the XML that the PDF signing component keeps beside each
// of its signatures (docs/folvane-pdf-format.md) and that content-signing records carry:
//
//   <SIGNATURE_INFO><SIGN_TIME>..</SIGN_TIME><PADMODEL>..</PADMODEL><VERSION>..</VERSION>
//     <USERID>..</USERID><MACHINE>..</MACHINE><PADID>..</PADID>
//     [<DOCHASH>..</DOCHASH><SIGN_DATA>Base64</SIGN_DATA>]</SIGNATURE_INFO>
//
// The element SIGNATURE_INFO must be the document's root; each value is its child's text (all
// descendant text, trimmed). Children are read in the order above, and a missing child leaves
// its output as the caller preset it. A text that is not well-formed XML, or whose root is not
// SIGNATURE_INFO, leaves every output unchanged.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/hresult.h"

namespace dokmora {

struct SignatureInfoTexts {
  std::u16string timestamp;  // SIGN_TIME
  std::u16string padModel;   // PADMODEL
  std::u16string version;    // VERSION
  std::u16string user;       // USERID
  std::u16string machine;    // MACHINE
  std::u16string padId;      // PADID
};

// S_OK when the root is SIGNATURE_INFO (whichever children it has); S_FALSE when it is not;
// E_FAIL for an empty or malformed text.
HRESULT ParseSignatureInfo(std::u16string_view xml, SignatureInfoTexts& texts);

// The same over the XML's bytes: UTF-8 (a byte-order mark is skipped) up to the first zero
// byte, or UTF-16 when the bytes begin with a UTF-16 byte-order mark. Also reads DOCHASH (as
// 8-bit text, Windows-1252) and SIGN_DATA, whose Base64 text becomes `signData`. The result is
// the Base64 decoding's (S_OK, or E_FAIL for text that does not decode; `signData` is then
// left as it was) when SIGN_DATA is there, else as ParseSignatureInfo.
HRESULT ParseSignatureInfoWithSignData(std::span<const std::uint8_t> xml,
                                       std::vector<std::uint8_t>& signData,
                                       std::string& documentHash, SignatureInfoTexts& texts);

// The XML's bytes as text, by the rule of ParseSignatureInfoWithSignData.
std::u16string SignatureInfoText(std::span<const std::uint8_t> xml);

}  // namespace dokmora
