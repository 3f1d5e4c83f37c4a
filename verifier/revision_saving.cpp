#include "verifier/revision_saving.h"

#include "platform/winapi/last_error.h"
#include "platform/winapi/prompts.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/ui_text.h"
#include "verify/error_reporting.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kLanguage = 2082;
constexpr std::uint32_t kApiFailedWithCause = 2001;
constexpr std::uint32_t kApiFailed = 2002;
constexpr std::uint32_t kTargetIsDocument = 2397;
constexpr std::uint32_t kReplaceFile = 2398;
constexpr std::uint32_t kNotSaved = 2399;

bool GermanTexts() {
  return LoadString(kLanguage) == "LANG_GERMAN_SUBLANG_GERMAN";
}

// The save error of `code` for `path`, and the thread's error code reset.
void ShowLastErrorMessage(IPrompts& prompts, const char* function, const char* operation,
                          std::uint32_t code, const std::filesystem::path& path) {
  const std::string cause = SystemErrorText(code);
  const std::string detail =
      cause.empty() ? FormatString(kApiFailed, {operation, code, function})
                    : FormatString(kApiFailedWithCause, {operation, code, function, cause});
  ShowProductMessage(prompts, FormatString(kNotSaved, {path.string(), detail}), MB_ICONERROR);
  SetLastError(0);
}

}  // namespace

void AskAndSaveSignedRevision(IPrompts& prompts, const QString& documentPath,
                              const QString& fieldName, const RevisionLengths& lengths) {
  const bool german = GermanTexts();
  FileDialogRequest request;
  request.filters =
      german
          ? std::vector<FileFilter>{{"PDF Dateien (*.pdf)", "*.pdf"}, {"Alle Dateien (*.*)", "*.*"}}
          : std::vector<FileFilter>{{"PDF Files (*.pdf)", "*.pdf"}, {"All Files (*.*)", "*.*"}};
  // The dialog opens where the document lies, and the proposed name fits there with the
  // endings the save adds.
  const std::filesystem::path folder = ToPath(documentPath).parent_path();
  request.initialDirectory = folder.string();
  const std::size_t maxBytes = ProposedNameBytes(FileNameMax(folder), OriginalDue(lengths));
  request.initialFileName = Utf16ToUtf8(ProposedRevisionName(
      documentPath.toStdU16String(), fieldName.toStdU16String(), german, maxBytes));
  request.defaultExtension = "pdf";
  request.flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
  const auto chosen = prompts.ChooseSaveFile(request);
  if (!chosen) return;
  SaveSignedRevisionTo(prompts, documentPath, QString::fromStdString(*chosen), lengths);
}

void SaveSignedRevisionTo(IPrompts& prompts, const QString& documentPath, const QString& target,
                          const RevisionLengths& lengths) {
  const auto confirm = [&prompts](const std::filesystem::path& file) {
    return ShowProductMessage(prompts, FormatString(kReplaceFile, {file.string()}),
                              MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
  };
  const RevisionSaveResult result =
      SaveSignedRevision(ToPath(documentPath), ToPath(target), lengths, confirm);
  switch (result.status) {
    case RevisionSaveStatus::kTargetIsDocument:
      ShowProductMessage(prompts, FormatString(kTargetIsDocument, {documentPath.toStdString()}),
                         MB_ICONWARNING);
      break;
    case RevisionSaveStatus::kFailed:
      ShowLastErrorMessage(prompts, "_SavePdfForContentlength_", "UNKNOWN", result.error,
                           result.failedPath);
      break;
    default:
      break;
  }
}

}  // namespace dokmora
