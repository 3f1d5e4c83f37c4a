// The platform's message texts for the error codes that the verification layer leaves in the
// thread's error code: the Windows system codes of the layer and the cryptography codes that the
// OpenSSL stand-in sets where the original platform's calls would.

#include <cstdint>
#include <string>

#include "platform/crypto/error_codes.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "verify/error_reporting.h"

namespace {

struct SystemText {
  std::uint32_t code;
  const char* english;
  const char* german;
};

constexpr SystemText kTexts[] = {
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.",
     "Nicht gen\xC3\xBCgend Speicherressourcen f\xC3\xBCr diesen Befehl verf\xC3\xBCgbar."},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.",
     "Das System kann vom angegebenen Ger\xC3\xA4t nicht lesen."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.", "Falscher Parameter."},
    {ERROR_OPEN_FAILED, "The system cannot open the device or file specified.",
     "Das System kann das angegebene Ger\xC3\xA4t bzw. die angegebene Datei nicht \xC3\xB6"
     "ffnen."},
    {ERROR_NOT_FOUND, "Element not found.", "Element nicht gefunden."},
    {crypto::kNteBadKey, "Bad Key.", "Ung\xC3\xBCltiger Schl\xC3\xBCssel."},
    {crypto::kNteBadData, "Bad Data.", "Ung\xC3\xBCltige Daten."},
    {crypto::kNteBadSignature, "Invalid Signature.", "Ung\xC3\xBCltige Signatur."},
    {crypto::kNteBadAlgId, "Invalid algorithm specified.",
     "Ung\xC3\xBCltiger Algorithmus angegeben."},
    {crypto::kCryptENotFound, "Cannot find object or property.",
     "Objekt oder Eigenschaft wurde nicht gefunden."},
    {crypto::kCryptEAsn1BadTag, "ASN1 bad tag value met.", "Ung\xC3\xBCltiger ASN1-Tagwert."},
    {crypto::kCryptEAsn1Eod, "ASN1 end of data reached.", "ASN1-Datenende erreicht."},
};

}  // namespace

std::string SystemErrorText(std::uint32_t code) {
  for (const SystemText& entry : kTexts) {
    if (entry.code == code) {
      return CurrentLanguage() == Language::German ? entry.german : entry.english;
    }
  }
  return {};
}
