#include "verifier/sign_data_writers.h"

#include <array>
#include <charconv>
#include <system_error>
#include <vector>

#include "platform/components/utilities/signature_utilities.h"
#include "platform/winapi/prompts.h"
#include "signdata/raw_data.h"
#include "signdata/verifier_points.h"
#include "verifier/core/pending_file.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/ui_text.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kUnknownString = 2088;

void AppendNumber(std::string& out, std::int64_t value) {
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

// The system's text for an error code of a file operation.
std::string SystemReason(int error) {
  return error != 0 ? std::generic_category().message(error) : LoadString(kUnknownString);
}

}  // namespace

void ShowFileNotStored(IPrompts& prompts, const QString& path, const std::string& reason) {
  ShowProductMessage(prompts, FormatString(kFileNotStoredString, {path.toStdString(), reason}),
                     MB_ICONEXCLAMATION);
}

int StoreWholeFile(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> bytes) {
  PendingFile file(ToPath(path));
  if (file.Write(bytes)) {
    const auto confirm = [&] {
      return ShowProductMessage(prompts,
                                FormatString(kReplaceExportFileString, {path.toStdString()}),
                                MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    };
    switch (file.PublishAsking(confirm)) {
      case PendingFile::Publish::kDone:
        return kFileWritten;
      case PendingFile::Publish::kExists:
        return kFileKept;
      case PendingFile::Publish::kFailed:
        break;
    }
  }
  ShowFileNotStored(prompts, path, SystemReason(file.error()));
  return kNotStored;
}

int WriteSignDataFile(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> data) {
  if (data.empty()) return kNoSignData;
  return StoreWholeFile(prompts, path, data);
}

std::string SignDataCsvText(std::span<const std::uint8_t> blob) {
  CRawData record;
  const std::optional<CRawData::Points> points = VerifierBlobPoints(record, blob);
  if (!points || !record.SetPoints(*points)) return {};

  std::string text = "X,Y,P,T\r\n";
  const std::int32_t count = record.GetCount();
  std::uint32_t first = 0;
  record.GetPoint(0, nullptr, nullptr, nullptr, &first);
  text.reserve(text.size() + static_cast<std::size_t>(count > 0 ? count : 0) * 24);
  for (std::int32_t i = 0; i < count; ++i) {
    std::int32_t x = 0, y = 0, pressure = 0;
    std::uint32_t time = 0;
    if (!record.GetPoint(i, &x, &y, &pressure, &time)) break;
    AppendNumber(text, x);
    text += ',';
    AppendNumber(text, y);
    text += ',';
    AppendNumber(text, pressure);
    text += ',';
    AppendNumber(text, static_cast<std::int32_t>(time - first));
    text += "\r\n";
  }
  return text;
}

int WriteSignDataCsv(IPrompts& prompts, const QString& path, std::span<const std::uint8_t> data) {
  if (data.empty()) return kNoSignData;
  const std::string text = SignDataCsvText(data);
  return StoreWholeFile(prompts, path,
                        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int WriteSignDataIso(components::ISignatureUtilities* utilities, IPrompts& prompts,
                     const QString& path, std::span<const std::uint8_t> data) {
  if (!utilities) return kFileWritten;
  if (data.empty()) return kNoSignData;
  const auto notConverted = [&](HRESULT status) {
    ShowFileNotStored(prompts, path,
                      FormatString(kNotConvertedReasonString,
                                   {static_cast<std::uint32_t>(FAILED(status) ? status : E_FAIL)}));
  };
  // A block the component refuses leaves the signature without its ISO file: the user is told,
  // as for any file that is not written.
  if (const HRESULT taken = utilities->SetSignData(data); FAILED(taken)) {
    notConverted(taken);
    return kNotConverted;
  }
  std::vector<std::uint8_t> iso;
  if (const HRESULT made = utilities->GetIsoData(0, 0, &iso); FAILED(made) || iso.empty()) {
    notConverted(made);
    return kNotStored;
  }
  // The file writer names a file it cannot write; that is the one message.
  return WriteSignDataFile(prompts, path, iso);
}

}  // namespace dokmora
