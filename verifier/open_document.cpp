// Opening a document: the open command (and a drop), the command-line document, recognising
// the kind, the TIFF component, the PDF a TIFF carries, the content-signing scan and the view.

#include <QFileInfo>
#include <QSettings>

#include "platform/components/grennix/grennix.h"
#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/document_files.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/ui_text.h"
#include "verify/content_signing/content_signature.h"

namespace dokmora {
namespace {

// Strings of this workflow.
constexpr std::uint32_t kNotADocumentCommandLine = 2012;
constexpr std::uint32_t kNotLoadedIntoPdfEngineCommandLine = 2013;
constexpr std::uint32_t kTiffNotRead = 2014;
constexpr std::uint32_t kNotLoadedIntoTiffEngine = 2015;
constexpr std::uint32_t kNotShownCommandLine = 2016;
constexpr std::uint32_t kNotADocument = 2022;
constexpr std::uint32_t kNotLoadedIntoDocumentEngine = 2023;
constexpr std::uint32_t kNotShown = 2024;
constexpr std::uint32_t kExtractedPdfNotSaved = 2053;
constexpr std::uint32_t kReplaceExtractedPdf = 2301;
constexpr std::uint32_t kKeptFileNotPdf = 2333;

// The folder of a path: the path without its last component.
QString FolderOf(const QString& path) {
  if (path.isEmpty()) return {};
  return QFileInfo(path).path();
}

}  // namespace

void CDokmoraDlg::CloseDocuments() {
  // Every workflow removes the document it loaded into the PDF library; one still selected
  // here is left over from a failed step and goes too.
  if (pdfLibrary_ && pdfLibrary_->usable()) {
    if (const int selected = pdfLibrary_->SelectedDocument(); selected > 0) {
      pdfLibrary_->RemoveDocument(selected);
    }
  }
  view_->CloseDocument();
  tiffData_.clear();
  blockReadings_.Clear();
  // The caption names the document shown; with none shown it is the program's again.
  SetProgramCaption();
}

bool CDokmoraDlg::ScanForContentSigning() {
  hasContentSigning_ = false;
  const int selected = pdfLibrary_->SelectedDocument();
  const int count = pdfLibrary_->FormFieldCount();
  for (int i = 1; i <= count; ++i) {
    const int type = pdfLibrary_->FormFieldType(i);
    const std::u16string title = pdfLibrary_->FormFieldTitle(i);
    const int page = pdfLibrary_->FormFieldPage(i);
    if (IsContentSigningField(type, page, title)) {
      hasContentSigning_ = true;
      break;
    }
  }
  if (pdfLibrary_->SelectedDocument() == selected) pdfLibrary_->RemoveDocument(selected);
  return hasContentSigning_;
}

bool CDokmoraDlg::ShowDocument() {
  int result = CKvimgctlctrl1::kUnreadable;
  if (isTiff_) {
    result = view_->LoadDocument(documentPath_);
  } else {
    QByteArray bytes;
    if (SUCCEEDED(ReadFileToVariant(documentPath_, &bytes))) {
      result = view_->LoadDocumentFromMemory(bytes);
    }
  }
  if (result != CKvimgctlctrl1::kShown) return false;
  view_->SetOption17(CKvimgctlctrl1::kFitWidth);
  setWindowTitle(documentPath_);
  documentLoaded_ = true;
  ready_ = keyLoaded_;
  UpdateButtons();
  return true;
}

void CDokmoraDlg::OnOpenDocument() {
  if (!view_) return;
  WaitCursor wait;
  if (droppedPath_.isEmpty()) {
    FileDialogRequest request;
    request.filters = {{"pdf Dateien (*.pdf)", "*.pdf"},
                       {"sgn Dateien (*.sgn)", "*.sgn"},
                       {"tiff Dateien (*.tif;*.tiff)", "*.tif;*.tiff"},
                       {"Alle Dateien (*.*)", "*.*"}};
    request.filterIndex = 0;
    request.initialDirectory = FolderOf(documentPath_).toStdString();
    request.flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    request.defaultExtension = "pdf";
    const auto chosen = prompts_.ChooseOpenFile(request);
    if (!chosen) return;
    documentPath_ = Qs(*chosen);
  } else {
    documentPath_ = droppedPath_;
  }

  documentLoaded_ = isPdf_ = isTiff_ = ready_ = false;
  UpdateButtons();

  // At most one extraction: the extracted file then opens as a PDF.
  for (int round = 0; round < 2; ++round) {
    CloseDocuments();
    isPdf_ = IsPdfFile(documentPath_);
    if (!isPdf_) isTiff_ = IsTiffFile(documentPath_);
    if (!isPdf_ && !isTiff_) {
      MessageWithPath(kNotADocument, documentPath_, MB_ICONERROR);
      return;
    }

    if (isTiff_) {
      if (!LoadFileToVariant(documentPath_, tiffData_)) {
        MessageWithPath(kTiffNotRead, documentPath_, MB_ICONERROR);
        return;
      }
      std::int32_t status = -1;
      if (!grennix_ || FAILED(grennix_->GetIntegrityStatus(tiffData_, &status))) {
        MessageWithPath(kNotLoadedIntoTiffEngine, documentPath_, MB_ICONERROR);
        return;
      }
      std::vector<std::uint8_t> embedded;
      std::u16string userAndMachine, identification;
      std::int32_t kind = 0;
      const HRESULT hr =
          grennix_->GetSignature(tiffData_, &embedded, &userAndMachine, &identification, &kind,
                                 components::kGrennixEmbeddedPdfSlot);
      if (FAILED(hr) || kind != components::kGrennixEmbeddedPdfKind || round > 0) break;

      // The TIFF carries a PDF: write it next to the TIFF and open that instead.
      const auto target = ExtractedPdfPath(documentPath_);
      if (!target) {
        MessageWithPath(kExtractedPdfNotSaved, documentPath_, MB_ICONERROR);
        return;
      }
      if (QFileInfo::exists(*target) &&
          MessageWithPath(kReplaceExtractedPdf, *target,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
        // Kept: the file that is there (as a rule the PDF an earlier opening extracted) is
        // opened instead, when it is a PDF; otherwise the user learns why nothing is shown.
        if (!IsPdfFile(*target)) {
          MessageWithPath(kKeptFileNotPdf, *target, MB_ICONERROR);
          return;
        }
        documentPath_ = *target;
        isTiff_ = false;
        continue;
      }
      documentPath_ = *target;
      if (WriteExtractedPdf(documentPath_, prompts_, embedded) < 0) {
        MessageWithPath(kExtractedPdfNotSaved, documentPath_, MB_ICONERROR);
        return;
      }
      isTiff_ = false;
      continue;
    }

    // PDF.
    if (!pdfLibrary_ || pdfLibrary_->LoadFromFile(ToPath(documentPath_)) != 1) {
      MessageWithPath(kNotLoadedIntoDocumentEngine, documentPath_, MB_ICONERROR);
      return;
    }
    ScanForContentSigning();
    break;
  }

  if (!ShowDocument()) MessageWithPath(kNotShown, documentPath_, MB_ICONERROR);
}

bool CDokmoraDlg::OpenCommandLineDocument(const QString& path) {
  isPdf_ = IsPdfFile(path);
  if (!isPdf_) isTiff_ = IsTiffFile(path);
  if (!isPdf_ && !isTiff_) {
    MessageWithPath(kNotADocumentCommandLine, path, MB_ICONERROR);
    return false;
  }
  if (isPdf_) {
    if (pdfLibrary_->LoadFromFile(ToPath(path)) != 1) {
      MessageWithPath(kNotLoadedIntoPdfEngineCommandLine, path, MB_ICONERROR);
      return false;
    }
    ScanForContentSigning();
  } else {
    if (!LoadFileToVariant(path, tiffData_)) {
      MessageWithPath(kTiffNotRead, path, MB_ICONERROR);
      return false;
    }
    std::int32_t status = -1;
    if (!grennix_ || FAILED(grennix_->GetIntegrityStatus(tiffData_, &status))) {
      MessageWithPath(kNotLoadedIntoTiffEngine, path, MB_ICONERROR);
      return false;
    }
  }
  if (view_->LoadDocument(path) != CKvimgctlctrl1::kShown) {
    MessageWithPath(kNotShownCommandLine, path, MB_ICONINFORMATION);
    return false;
  }
  view_->SetOption17(CKvimgctlctrl1::kFitWidth);
  setWindowTitle(path);
  documentLoaded_ = true;
  UpdateReadyFlag();
  UpdateButtons();
  documentPath_ = path;
  return true;
}

}  // namespace dokmora
