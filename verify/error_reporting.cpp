#include "verify/error_reporting.h"

#include <array>
#include <cstdlib>
#include <iostream>

#include "platform/winapi/format_text.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "verify/report_sink.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

void Deliver(const SignatureFieldInfo& record, std::string text) {
  ErrorReport report{LoadString(kStringProductName), std::move(text), record.showErrors};
  if (record.ownerWindow) {
    record.ownerWindow->Deliver(report);
  } else {
    OutputDebugText(report.text);
  }
}

}  // namespace

void ReportCryptoError(const SignatureFieldInfo& record, std::string_view functionName,
                       std::string_view apiName) {
  const std::uint32_t code = GetLastError();
  const std::string systemText = SystemErrorText(code);
  std::string text;
  if (!systemText.empty()) {
    text = FormatText(LoadString(kStringApiFailedWithCause),
                      {apiName, code, functionName, systemText});
  } else {
    text = FormatText(LoadString(kStringApiFailed), {apiName, code, functionName});
  }
  Deliver(record, std::move(text));
  SetLastError(0);
}

void ReportPadLibraryError(const SignatureFieldInfo& record, std::string_view functionName,
                           std::string_view apiText, std::int32_t status,
                           PadErrorStringFunction getErrorString) {
  if (status >= 0 || getErrorString == nullptr) return;
  std::array<char16_t, 256> buffer{};
  std::uint32_t size = 512;
  if (getErrorString(buffer.data(), &size, status) != 0) return;
  // The library's text ends at its first zero; never read beyond the buffer it was given.
  std::u16string_view cause(buffer.data(), buffer.size());
  cause = cause.substr(0, cause.find(u'\0'));
  ShowPadLibraryErrorText(record, functionName, apiText, Utf16ToUtf8(cause));
}

void ReportPadLibraryErrorById(const SignatureFieldInfo& record, std::string_view functionName,
                               std::string_view apiText, std::uint32_t causeId) {
  ShowPadLibraryErrorText(record, functionName, apiText, LoadString(causeId));
}

void ShowPadLibraryErrorText(const SignatureFieldInfo& record, std::string_view functionName,
                             std::string_view apiText, std::string_view cause) {
  Deliver(record, FormatText(LoadString(kStringPadLibraryFailed), {apiText, functionName, cause}));
}

void LogCryptoLibraryException() {
  std::cout << "CrytoPP Lib throwed an exception." << std::endl;
}

void OutputDebugText(std::string_view line) {
  static const bool enabled = std::getenv("DOKMORA_DEBUG_OUTPUT") != nullptr;
  if (enabled) std::cerr << line << '\n';
}
