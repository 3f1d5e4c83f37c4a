// The integrity check of a document whose fields are content-signing fields: each field's record
// decoded, the field marked in the view, the pad's signature over the image and the biometric
// data checked, in Standard mode the document's checksum computed, the signed image rendered by
// the pad library and shown with the verdict in the result dialog; "Next" goes on with the next
// field. No key is needed: nothing here is decrypted.
//
// Every field stands on its own: its record, hashes, checksum and image are made for it alone, a
// field that cannot be read, has no sign data or whose image cannot be made is reported, and the
// run goes on with the next field. All fields are judged before the first result shows, since a
// field's verdict says which content-signing fields were added after it and what they came to.

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>

#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/content_signing_run.h"
#include "verifier/core/field_view_rect.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/ui_text.h"
#include "verifier/verify_contant_signing_dlg.h"
#include "verifier/wait_cursor.h"
#include "verify/content_signing/content_signature.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/content_signing/content_signing_image.h"
#include "verify/shown_text.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kRecordUnreadable = 2054;
constexpr std::uint32_t kDamagedField = 2382;
constexpr std::uint32_t kNoSignData = 2436;
constexpr std::uint32_t kImageNotMade = 2437;
constexpr std::uint32_t kNoPadLibrary = 2438;
constexpr std::uint32_t kPadLibraryStatus = 2439;

QString Q16(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

// A text of the record as a label shows it.
QString Shown16(std::u16string_view text) {
  return QString::fromStdU16String(ShownText(text));
}

// Why the pad library made no image, in the user's words.
std::string ImageFailure(const SignedImage& image) {
  if (!image.errorText.empty()) return Utf16ToUtf8(image.errorText);
  if (image.status == kPadLibraryMissing) return LoadString(kNoPadLibrary);
  return FormatString(kPadLibraryStatus, {static_cast<int>(image.status)});
}

}  // namespace

std::unique_ptr<ContentSigningRun> CDokmoraDlg::StartContentSigningRun(const QString& path,
                                                                       bool locate) {
  if (!pdfLibrary_ || !pdfLibrary_->usable() || path.size() < 4) return nullptr;
  auto run = std::make_unique<ContentSigningRun>(this, *pdfLibrary_, path);
  if (!run->loaded) return nullptr;
  run->record.trustStoreFolder = trustFolder_;
  run->record.padMakerCertificateFolder = padMakerFolder_;
  pdfLibrary_->SetOrigin(1);
  // Each record is read once, here; where it was written needs all of them.
  run->fields = ReadContentSigningFields(*pdfLibrary_);
  if (locate) LocateContentSigningRevisions(ToPath(path), run->fields, *pdfLibrary_);
  return run;
}

CDokmoraDlg::ContentSigningRead CDokmoraDlg::ReadContentSigningField(
    const ContentSigningFieldRecord& field, bool mark, bool widgets) {
  const std::string title = Utf16ToUtf8(ShownText(field.title));
  if (!field.hasData && field.damaged) {
    // The document holds a value the library will not give: a signature may stand there.
    ShowProductMessage(prompts_, FormatString(kDamagedField, {title}), MB_ICONWARNING);
    return ContentSigningRead::kDamaged;
  }
  if (!field.hasData) return ContentSigningRead::kNoData;
  const ContentSignature& cs = field.cs();
  if (field.parsed < 0) {
    ShowProductMessage(
        prompts_,
        FormatString(kRecordUnreadable, {title + " Mode:" + Utf16ToUtf8(ShownText(cs.mode))}),
        MB_ICONERROR);
    return ContentSigningRead::kUnreadable;
  }
  if (mark && widgets) {
    MarkContentSigningWidgets(field);
  } else if (mark) {
    view_->HighlightRect(field.page, cs.rect.left, cs.rect.top, cs.rect.right, cs.rect.bottom, 1);
  }
  if (cs.signData.empty()) {
    ShowProductMessage(prompts_, FormatString(kNoSignData, {title}), MB_ICONWARNING);
    if (mark) view_->ClearHighlight();
    return ContentSigningRead::kNoSignData;
  }
  return ContentSigningRead::kRead;
}

void CDokmoraDlg::MarkContentSigningWidgets(const ContentSigningFieldRecord& field) {
  using Mark = CKvimgctlctrl1::Mark;
  const ContentSignature& cs = field.cs();
  const Mark record{field.page, cs.rect.left, cs.rect.top, cs.rect.right, cs.rect.bottom};
  std::vector<Mark> drawing, quiet;
  std::set<std::tuple<int, int, int, int, int>> seen{
      {record.page, record.left, record.top, record.right, record.bottom}};
  // The record's Rect is not signed, and the widgets may lie anywhere: each is marked where
  // readers show it.
  if (field.place.widgets) {
    for (const WidgetPlace& widget : *field.place.widgets) {
      const std::optional<Rect32> rect = WidgetViewRect(widget);
      if (!rect ||
          !seen.emplace(widget.page, rect->left, rect->top, rect->right, rect->bottom).second) {
        continue;
      }
      (widget.drawing != 0 ? drawing : quiet)
          .push_back({widget.page, rect->left, rect->top, rect->right, rect->bottom});
    }
  }
  std::vector<Mark> marks = std::move(drawing);
  marks.push_back(record);
  marks.insert(marks.end(), quiet.begin(), quiet.end());
  view_->HighlightRects(marks, 1);
}

HRESULT CDokmoraDlg::VerifyContentSigning(const QString& path, int& count) {
  count = 0;
  const std::unique_ptr<ContentSigningRun> run = StartContentSigningRun(path, true);
  if (!run || run->fields.empty()) return E_FAIL;
  const std::filesystem::path document = ToPath(path);
  // Every field is judged before the first is shown: a verdict names the fields added after it.
  std::vector<ContentSigningJudgement> judged;
  {
    WaitCursor wait;
    judged = JudgeContentSigningFields(run->fields, document, run->record);
  }

  HRESULT status = E_FAIL;
  for (std::size_t i = 0; i < run->fields.size(); ++i) {
    WaitCursor wait;
    const ContentSigningFieldRecord& field = run->fields[i];
    const ContentSigningJudgement& verdict = judged[i];
    const ContentSignature& cs = field.cs();
    const ContentSigningRead read = ReadContentSigningField(field, true, true);
    if (read == ContentSigningRead::kNoData) continue;
    ++count;
    if (read != ContentSigningRead::kRead) continue;
    status = verdict.found.status;

    const SignedImage image = RenderSignedImage(cs.imageDataStream, cs.padTypeCode);
    if (image.status != 0) {
      ShowProductMessage(
          prompts_,
          FormatString(kImageNotMade, {Utf16ToUtf8(ShownText(field.title)), ImageFailure(image)}),
          MB_ICONERROR);
      view_->ClearHighlight();
      continue;
    }
    std::vector<std::uint8_t> imagePdf;
    std::int32_t width = 0, height = 0;
    if (BitmapSize(image.bitmap, width, height)) {
      status = CreateImagePdf(image.bitmap, width, height, imagePdf);
    }

    auto dialog = std::make_unique<CVerifyContantSigningDlg>(prompts_, this);
    dialog->resultText = Qs(verdict.text);
    dialog->padId = Shown16(cs.padId);
    dialog->padModel = Shown16(cs.padModel);
    dialog->signTime = Shown16(cs.time);
    dialog->rsaScheme = Shown16(cs.rsaScheme);
    dialog->docAlgorithm = Shown16(cs.docAlgorithm);
    dialog->hash2Status = verdict.found.hash2Status;
    dialog->verdict = verdict.found.verdict;
    dialog->padCertificate = verdict.found.padCertificate;
    // The revision saved is the one the record was written in, not the length it names.
    dialog->revisionLength = field.place.located() && field.place.end <= UINT32_MAX
                                 ? static_cast<std::uint32_t>(field.place.end)
                                 : 0;
    dialog->contentLength = static_cast<std::uint32_t>(std::max(cs.contentLength, 0));
    dialog->documentPath = documentPath_;
    dialog->fieldTitle = Q16(field.title);
    dialog->imagePdf = &imagePdf;
    dialog->keepInSight = view_->marksSightArea();
    int answer = IDCANCEL;
    {
      LiftedWaitCursor lifted;
      answer = dialog->DoModal();
    }
    dialog.reset();
    view_->ClearHighlight();
    if (answer != IDOK) break;
  }
  return status;
}

}  // namespace dokmora
