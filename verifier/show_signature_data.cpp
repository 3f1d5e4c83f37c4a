// "Show the signature data" (command 1002): every signature the loaded document carries, one
// after another in the signature viewing dialog. The sources are tried in a fixed order: the
// signatures the PDF signing component keeps (plain ones, then encrypted ones), the PDF
// signature fields, the content-signing fields, and the signatures of a TIFF document.

#include <QScopeGuard>
#include <algorithm>
#include <memory>

#include "platform/components/folvane/folvane.h"
#include "platform/controls/document_view.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/prompts.h"
#include "verifier/core/tiff_signatures.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/signature_sources.h"
#include "verifier/ui_text.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kNoDocumentLoaded = 2041;
constexpr std::uint32_t kNoSignatures = 2037;
constexpr std::uint32_t kSignatureUnreadable = 2400;

QString HardwareTypeText(std::uint32_t code) {
  return Qs(FormatText("HW-Type: %d", {static_cast<int>(code)}));
}

// After Next: the texts a signature always brings along are emptied; the user, the machine and
// the pad id stay until a reader sets them again.
void ForgetSignatureTexts(SignatureTexts& texts) {
  texts.padType.clear();
  texts.version.clear();
  texts.timestamp.clear();
}

}  // namespace

void CDokmoraDlg::OnShowSignatureData() {
  WaitCursor wait;
  if (documentPath_.isEmpty() || !documentLoaded_) {
    Message(kNoDocumentLoaded, MB_ICONINFORMATION);
    return;
  }
  if (isPdf_) {
    const SourceResult components = ShowComponentSignatures();
    if (components == SourceResult::kEnded) return;
    if (components == SourceResult::kNotFound && ShowSignatureFields() == SourceResult::kNotFound) {
      if (!ApplyKeyRule()) return;
      if (hasContentSigning_) {
        view_->SetOption17(CKvimgctlctrl1::kFitWidth);
        ShowContentSigningData(documentPath_);
      } else {
        Message(kNoSignatures, MB_ICONINFORMATION);
      }
    }
  }
  // A loaded document is a PDF or a TIFF document, never both.
  if (isTiff_ && ShowTiffSignatures() == SourceResult::kEnded) return;
  view_->ClearHighlight();
}

bool CDokmoraDlg::ShowAndGoOn(SignatureViewRequest& request, SignatureTexts& texts) {
  request.texts = texts;
  const int answer = ShowSignatureViewing(request);
  view_->ClearHighlight();
  if (answer != IDOK) return false;
  ForgetSignatureTexts(texts);
  return true;
}

bool CDokmoraDlg::ApplyKeyRule() {
  // A certificate of the store, once chosen, is the key: the key file's texts do not matter.
  const auto noCertificate = [this] { return certificateSubject_.size() <= 1; };
  if (noCertificate() && keyFilePath_.size() < 4 &&
      !SelectPrivateKey(keyFilePath_, keyPassword_, certificateSubject_))
    return false;
  if (noCertificate() && keyPassword_.isEmpty() && !KeyFileEndsWith(keyFilePath_, "pem") &&
      !SelectPrivateKey(keyFilePath_, keyPassword_, certificateSubject_)) {
    return false;
  }
  return true;
}

bool CDokmoraDlg::ApplyTiffKeyRule(bool anyEncrypted) {
  return !anyEncrypted || keyFilePath_.size() >= 4 || certificateSubject_.size() > 1 ||
         SelectPrivateKey(keyFilePath_, keyPassword_, certificateSubject_);
}

void CDokmoraDlg::ReadComponentSignatureInfo(int index, SignatureTexts& texts) {
  if (!folvane_) return;
  std::optional<std::u16string> xml;
  std::int32_t value = -1;
  if (SUCCEEDED(folvane_->GetSignatureInfo(documentPath_.toStdU16String(), &xml, index, &value)) &&
      xml) {
    ParseSignatureInfo(prompts_, *xml, texts);
  }
}

CDokmoraDlg::SourceResult CDokmoraDlg::ShowComponentSignatures() {
  const int plain = std::max(CountPlainComponentSignatures(documentPath_), 0);
  const int encrypted = std::max(CountEncryptedComponentSignatures(documentPath_), 0);
  if (plain + encrypted == 0) return SourceResult::kNotFound;
  if (encrypted > 0 && !ApplyKeyRule()) return SourceResult::kEnded;
  // Every signature in the component's order: counting by kind and then fetching by index
  // would take an encrypted block for a plain one, and never reach the signatures after it.
  std::int32_t count = 0;
  if (!folvane_ || FAILED(folvane_->GetSignatureCount(documentPath_.toStdU16String(), &count)))
    return SourceResult::kShown;
  SignatureTexts texts;
  for (int index = 0; index < count; ++index) {
    WaitCursor wait;
    ComponentPlace place;
    ComponentSignature signature = FetchComponentSignature(*this, keyFilePath_, index, &place);
    if (place.known) {
      view_->HighlightRect(place.page, place.rect.left, place.rect.top, place.rect.right,
                           place.rect.bottom, 1);
    }
    const bool isEncrypted = signature.encrypted;
    OpenedSignature opened = std::move(signature.opened);
    if (!isEncrypted) OpenPlainBlock(std::move(signature.block), opened);
    ReadComponentSignatureInfo(index, texts);
    // Without PADMODEL: an encrypted signature is named by its device type, a plain one by 0.
    if (texts.padType.isEmpty())
      texts.padType = HardwareTypeText(isEncrypted ? opened.deviceType : 0);
    SignatureViewRequest request;
    request.signData = std::move(opened.signData);
    request.problem = opened.problem;
    if (!ShowAndGoOn(request, texts)) break;
  }
  return SourceResult::kShown;
}

CDokmoraDlg::SourceResult CDokmoraDlg::ShowTiffSignatures() {
  bool anyEncrypted = false;
  const int count = CollectTiffSignatures(anyEncrypted, tiffData_);
  if (count <= 0) {
    Message(kNoSignatures, MB_ICONINFORMATION);
    return SourceResult::kNotFound;
  }
  if (!ApplyTiffKeyRule(anyEncrypted)) return SourceResult::kEnded;
  // One walk over the pages for the whole run: signature i is found where i - 1 was.
  TiffWalk walk;
  tiffWalk_ = &walk;
  const auto walkDone = qScopeGuard([this] { tiffWalk_ = nullptr; });
  SignatureTexts texts;
  for (int i = 1; i <= count; ++i) {
    WaitCursor wait;
    int page = -1;
    Rect32 rect;
    bool mark = false;
    if (GetTiffSignature(i, page, rect, mark, tiffData_) >= 0 && mark) {
      view_->HighlightRect(page, rect.left, rect.top, rect.right, rect.bottom, 1);
    }
    texts.version = QStringLiteral("grennix 7.0");
    // Each signature by its own block: a plain one is shown as it is also when others are
    // encrypted, and one that does not open says why in the viewer.
    OpenedSignature opened;
    if (DecryptTiffSignature(*this, keyFilePath_, i, texts, tiffData_, opened) <= 0) {
      Message(kSignatureUnreadable, MB_ICONERROR);
      view_->ClearHighlight();
      return SourceResult::kShown;
    }
    SignatureViewRequest request;
    request.signData = std::move(opened.signData);
    request.problem = opened.problem;
    if (!ShowAndGoOn(request, texts)) break;
  }
  return SourceResult::kShown;
}

int CDokmoraDlg::ShowSignatureViewing(const SignatureViewRequest& request) {
  if (viewer_) return viewer_->ShowSignature(request);
  // The one viewing dialog: an earlier one goes first.
  viewing_.reset();
  try {
    viewing_ = std::make_unique<CSignatureViewing>(prompts_, this, request.signData);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  viewing_->texts = request.texts;
  viewing_->verdicts = request.verdicts;
  viewing_->padSecurity = request.padSecurity;
  viewing_->documentPath = documentPath_;
  viewing_->titleName = request.name;
  viewing_->problem = request.problem;
  int result = IDCANCEL;
  {
    LiftedWaitCursor lifted;
    result = viewing_->DoModal();
  }
  viewing_.reset();
  return result;
}

}  // namespace dokmora
