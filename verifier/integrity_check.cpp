// The integrity check (command 1004): each signed field of a PDF verified over its byte range
// and shown with the field marked in the view (a whole-file seal beside it), a field whose
// signature the document lost shown as damaged; then the content-signing fields, whenever the
// document has any, whether or not it also has signature fields; a PDF with neither checked by
// the maker's whole-file seal; a TIFF checked by the TIFF signing component.

#include "platform/components/grennix/grennix.h"
#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/core/field_view_rect.h"
#include "verifier/document_files.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/integrity/field_verification.h"
#include "verifier/integrity/seal_texts.h"
#include "verifier/integrity/signature_history.h"
#include "verifier/loaded_document.h"
#include "verifier/ui_text.h"
#include "verify/content_signing/content_signing_fields.h"
#include "verify/signatures/document_seal.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kNoDocumentLoaded = 2041;
constexpr std::uint32_t kCheckFailed = 2043;
constexpr std::uint32_t kIntact = 2045;
constexpr std::uint32_t kPdfNotRead = 2046;
constexpr std::uint32_t kUnknownError = 2047;
constexpr std::uint32_t kNotValidTiff = 2048;
constexpr std::uint32_t kNoSignedFields = 2049;
constexpr std::uint32_t kNotIntact = 2050;

struct Verdict {
  std::uint32_t text;
  unsigned icon;
};

Verdict TiffVerdict(std::int32_t status) {
  switch (status) {
    case 0:
      return {kIntact, MB_ICONINFORMATION};
    case 1:
      return {kNotIntact, MB_ICONWARNING};
    case 2:
      return {kNoSignedFields, MB_ICONWARNING};
    case 3:
      return {kNotValidTiff, MB_ICONWARNING};
    default:
      return {kUnknownError, MB_ICONWARNING};
  }
}

}  // namespace

void CDokmoraDlg::OnCheckIntegrity() {
  WaitCursor wait;
  if (documentPath_.isEmpty() || !documentLoaded_) {
    Message(kNoDocumentLoaded, MB_ICONINFORMATION);
    return;
  }
  if (isPdf_) {
    int shown = 0;
    if (CountSignatureFields(documentPath_) > 0) {
      bool answeredNo = false;
      VerifySignatureFields(documentPath_, shown, &answeredNo);
      if (answeredNo) return;
    }
    // A signature field, signed or not, says nothing of the content-signing fields beside it:
    // each of them is judged.
    if (hasContentSigning_) {
      view_->SetOption17(CKvimgctlctrl1::kFitWidth);
      int count = 0;
      VerifyContentSigning(documentPath_, count);
      shown += count;
    }
    // A signature the document no longer shows was still made: it is said, never passed over
    // as an unsigned document.
    {
      int count = 0;
      bool answeredNo = false;
      ShowSignatureHistory(documentPath_, count, &answeredNo);
      shown += count;
      if (answeredNo) return;
    }
    if (shown > 0) return;
    std::vector<std::uint8_t> bytes;
    if (ReadFileToByteArray(&bytes, documentPath_) <= 0) {
      Message(kPdfNotRead, MB_ICONERROR);
      return;
    }
    // A seal is no signature: an intact one says "sealed" and what a seal shows.
    const SealMessage seal = FileSealMessage(CheckRawFileSeal(bytes));
    ShowProductMessage(prompts_, seal.text, seal.icon);
    return;
  }
  if (isTiff_) {
    if (tiffData_.empty()) {
      Message(kNoDocumentLoaded, MB_ICONINFORMATION);
      return;
    }
    std::int32_t status = -1;
    if (!grennix_ || FAILED(grennix_->GetIntegrityStatus(tiffData_, &status))) {
      Message(kCheckFailed, MB_ICONERROR);
      return;
    }
    const Verdict verdict = TiffVerdict(status);
    Message(verdict.text, verdict.icon);
  }
}

int CDokmoraDlg::CountSignatureFields(const QString& path) {
  if (path.size() < 4) return -2;
  if (!pdfLibrary_ || !pdfLibrary_->usable()) return -3;
  const LoadedDocument loaded(*pdfLibrary_, path);
  if (!loaded) return -4;
  return CountLoadedSignatureFields();
}

int CDokmoraDlg::CountLoadedSignatureFields() {
  pdfLibrary_->SetOrigin(1);
  const int count = pdfLibrary_->FormFieldCount();
  int signatureFields = 0;
  for (int i = 1; i <= count; ++i) {
    if (pdfLibrary_->FormFieldType(i) == kSignatureFieldType) ++signatureFields;
  }
  return signatureFields;
}

HRESULT CDokmoraDlg::VerifySignatureFields(const QString& path, int& shown, bool* answeredNo) {
  shown = 0;
  if (answeredNo) *answeredNo = false;
  if (path.size() < 4) return -2;
  if (!pdfLibrary_ || !pdfLibrary_->usable()) return -3;
  const std::filesystem::path file = ToPath(path);
  if (pdfLibrary_->LoadFromFile(file) != 1) return -4;
  const int selected = pdfLibrary_->SelectedDocument();
  pdfLibrary_->SetOrigin(1);
  const int count = pdfLibrary_->FormFieldCount();
  if (count <= 0) {
    pdfLibrary_->RemoveDocument(selected);
    return 0;
  }

  // One check (and one field record) serves the whole loop.
  SignatureFieldCheck check(*pdfLibrary_, file, trustFolder_, this);
  HRESULT result = E_FAIL;
  for (int i = 1; i <= count; ++i) {
    // An invisible signature's widget is on no page: it is judged all the same, unmarked.
    if (pdfLibrary_->FormFieldType(i) != kSignatureFieldType) continue;
    const int page = pdfLibrary_->FormFieldPage(i);
    const std::u16string title = pdfLibrary_->FormFieldTitle(i);
    const SignatureFieldValue value = ReadSignatureFieldValue(*pdfLibrary_, i);
    if (!value.hasSignature() && !value.damaged) continue;  // an unsigned field
    ++shown;

    Rect32 rect;
    if (page >= 1 && SUCCEEDED(GetFieldViewRect(i, rect))) {
      view_->HighlightRect(page, rect.left, rect.top, rect.right, rect.bottom, 1);
    }

    // A field whose signature the document lost was signed: it is no unsigned field, and it
    // leaves nothing to verify.
    std::string text;
    if (value.damaged) {
      result = E_FAIL;
      text = DamagedFieldText(Utf16ToUtf8(title));
    } else {
      FieldVerdict verdict = check.Verify(value.text);
      verdict.noPlaceOnPage = HasNoPlaceOnPage(*pdfLibrary_, i);
      result = verdict.result;
      text = FieldVerdictText(Utf16ToUtf8(title), verdict);
    }
    // The box leaves the marked field in sight, so the user sees which field it is about, and
    // stays off the window's buttons.
    prompts_.KeepInSight(view_->marksSightArea());
    const int answer = ShowProductMessage(prompts_, text, MB_YESNO | MB_ICONQUESTION);
    prompts_.KeepInSight(std::nullopt);
    view_->ClearHighlight();
    if (answer == IDNO) {
      if (answeredNo) *answeredNo = true;
      break;
    }
  }
  if (pdfLibrary_->SelectedDocument() == selected) pdfLibrary_->RemoveDocument(selected);
  return result;
}

void CDokmoraDlg::ShowSignatureHistory(const QString& path, int& shown, bool* answeredNo) {
  shown = 0;
  if (answeredNo) *answeredNo = false;
  if (path.size() < 4 || !pdfLibrary_ || !pdfLibrary_->usable()) return;
  const std::filesystem::path file = ToPath(path);
  if (pdfLibrary_->LoadFromFile(file) != 1) return;
  const int selected = pdfLibrary_->SelectedDocument();
  const DocumentRevisions revisions = DocumentRevisions::Read(file);
  const SignatureHistoryFindings history = CheckSignatureHistory(*pdfLibrary_, revisions);
  if (pdfLibrary_->SelectedDocument() == selected) pdfLibrary_->RemoveDocument(selected);

  // A signature removed and fields never read stand for signatures; earlier revisions that
  // cannot be read are said, and the document is then judged as it stands (by its seal, when
  // nothing else was shown).
  std::vector<std::pair<std::string, bool>> texts;
  for (const RemovedSignature& removed : history.removed) {
    texts.emplace_back(RemovedSignatureText(removed), true);
  }
  if (history.fieldsIncomplete) texts.emplace_back(UnreadFieldsText(history.fieldsRead), true);
  if (history.historyUnreadable()) texts.emplace_back(UnreadHistoryText(history), false);
  for (const auto& [text, signature] : texts) {
    if (signature) ++shown;
    if (ShowProductMessage(prompts_, text, MB_YESNO | MB_ICONWARNING) == IDNO) {
      if (answeredNo) *answeredNo = true;
      return;
    }
  }
}

HRESULT CDokmoraDlg::GetFieldViewRect(int fieldIndex, Rect32& rect) {
  if (!pdfLibrary_ || !pdfLibrary_->usable()) return E_FAIL;
  auto& lib = *pdfLibrary_;
  auto bound = [&](int edge) { return lib.FormFieldBound(fieldIndex, edge); };
  lib.SetOrigin(1);
  // Every field call selects the field's own page, so the rotation read next is that page's.
  lib.FormFieldPage(fieldIndex);
  const int rotation = lib.PageRotation();
  FieldBounds bounds;
  bounds.left = bound(0);
  if (rotation == 90 || rotation == 270) lib.SetOrigin(3);  // and it stays 3 afterwards
  bounds.top = bound(1);
  bounds.width = bound(2);
  bounds.height = bound(3);
  // The document's numbers may lie anywhere: the rectangle is worked out without integer
  // overflow, and a field whose edges are no numbers is not marked.
  const std::optional<Rect32> field =
      FieldViewRect(rotation, bounds, lib.PageWidth(), lib.PageHeight());
  if (!field) return E_FAIL;
  rect = *field;
  return S_OK;
}

}  // namespace dokmora
