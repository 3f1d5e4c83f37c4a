// "Export the signature data" of a document with content-signing fields: each field's sign data
// decrypted as "Show the signature data" decrypts them (DecryptContentSigning) and written as
// the export writes every signature: the .sdb, .csv and .iso files named after the document, the
// field's title and a number that only fields reaching the export step take.

#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/content_signing_run.h"
#include "verifier/core/signature_info.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/export_run.h"
#include "verifier/ui_text.h"
#include "verifier/wait_cursor.h"
#include "verify/content_signing/content_signature.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kNoFields = 2037;
constexpr std::uint32_t kNoDocumentLoaded = 2041;
constexpr std::uint32_t kUnknown = 2088;

}  // namespace

void CDokmoraDlg::ExportContentSigning() {
  WaitCursor wait;
  if (documentPath_.isEmpty() || !documentLoaded_) {
    Message(kNoDocumentLoaded, MB_ICONINFORMATION);
    return;
  }
  if (!pdfLibrary_ || !pdfLibrary_->usable()) return;
  ExportRun run;
  if (!ChooseExportFolder(run)) return;
  if (!ApplyKeyRule()) return;

  const std::unique_ptr<ContentSigningRun> contentRun =
      StartContentSigningRun(documentPath_, false);
  if (!contentRun) return;
  SignatureFieldInfo& record = contentRun->record;
  int found = 0;
  int number = 1;
  for (const ContentSigningFieldRecord& field : contentRun->fields) {
    const ContentSignature& cs = field.cs();
    const ContentSigningRead read = ReadContentSigningField(field, false);
    if (read == ContentSigningRead::kNoData || read == ContentSigningRead::kUnreadable ||
        read == ContentSigningRead::kDamaged) {
      continue;
    }
    ++found;
    if (read != ContentSigningRead::kRead) continue;
    const std::string title = Utf16ToUtf8(field.title);

    std::vector<std::uint8_t> decrypted;
    HRESULT status = E_FAIL;
    if (DecryptContentSigning(cs, record, decrypted, status) == FieldOutcome::kEndRun) return;
    // A record for the PKCS #12 key carries the sign data among its SIGNATURE_INFO.
    std::vector<std::uint8_t> signData;
    if (status >= 0 && cs.sdVersion == 10) {
      SignatureInfoTexts unused;
      std::string documentHash;
      const HRESULT read =
          ParseSignatureInfoWithSignData(decrypted, signData, documentHash, unused);
      if (read < 0) status = read;
    } else {
      signData = std::move(decrypted);
    }
    if (status < 0) {
      if (GoOnPastKeyMismatch(title, LoadString(kUnknown))) continue;
      break;
    }
    if (ExportSignature(run, signData, QString::fromStdU16String(field.title), number)) {
      ++run.exported;
    }
    ++number;
  }
  run.total = found;
  if (found == 0) Message(kNoFields, MB_ICONINFORMATION);
  ShowExportSummary(prompts_, run);
}

}  // namespace dokmora
