// "Export the signature data" (command 1016): every signature of the loaded document written
// into a folder the user chooses, three files each (the sign data byte for byte as .sdb, its
// points as .csv, the ISO/IEC 19794-7 record as .iso), and a summary of how many were written.
// The signatures come from the sources "Show the signature data" walks, in the same order,
// with the same readers and the same decryption: the signatures the PDF signing component
// keeps (plain and encrypted ones, in its order), else the PDF signature fields; for a TIFF
// document the signatures of the TIFF signing component. An encrypted signature is exported
// decrypted, or the user is told why it cannot be. A document with content-signing fields is
// exported by its own road.

#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>

#include "platform/components/folvane/folvane.h"
#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/prompts.h"
#include "verifier/core/encrypted_signature.h"
#include "verifier/core/tiff_signatures.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/export_names.h"
#include "verifier/export_run.h"
#include "verifier/field_decryption.h"
#include "verifier/folder_dialog.h"
#include "verifier/loaded_document.h"
#include "verifier/sign_data_writers.h"
#include "verifier/signature_sources.h"
#include "verifier/ui_text.h"
#include "verify/keys/biometric_record.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace dokmora {

namespace {

constexpr std::uint32_t kNotReadable = 2028;
constexpr std::uint32_t kChooseFolder = 2030;
constexpr std::uint32_t kKeyDoesNotMatchSignature = 2031;
constexpr std::uint32_t kFieldNotExported = 2032;
constexpr std::uint32_t kKeyDoesNotMatchDocument = 2033;
constexpr std::uint32_t kSummary = 2486;
constexpr std::uint32_t kNoSignatures = 2037;
constexpr std::uint32_t kPrepareFailed = 2038;
constexpr std::uint32_t kNoDocumentLoaded = 2041;
constexpr std::uint32_t kPdfUnreadable = 2046;
constexpr std::uint32_t kNotExportedGoOn = 2452;

// Tells the user why a signature stays closed; true when they go on with the next one.
bool GoOnPastClosedSignature(IPrompts& prompts, const QString& problem) {
  return ShowProductMessage(prompts, FormatString(kNotExportedGoOn, {problem.toStdString()}),
                            MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR) == IDYES;
}

QString Q16(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

}  // namespace

void CDokmoraDlg::OnExportSignatureData() {
  if (isPdf_ && hasContentSigning_) {
    ExportContentSigning();
    return;
  }
  WaitCursor wait;
  if (documentPath_.isEmpty() || !documentLoaded_) {
    Message(kNoDocumentLoaded, MB_ICONINFORMATION);
    return;
  }
  if (isPdf_ && (!pdfLibrary_ || !pdfLibrary_->usable())) return;

  ExportRun run;
  if (!ChooseExportFolder(run)) return;

  SourceResult result = SourceResult::kNotFound;
  if (isPdf_) {
    const LoadedDocument loaded(*pdfLibrary_, documentPath_);
    if (!loaded) {
      Message(kPdfUnreadable, MB_ICONERROR);
      return;
    }
    result = ExportComponentSignatures(run);
    if (result == SourceResult::kNotFound) result = ExportSignatureFields(run);
  } else if (isTiff_) {
    // The TIFF signing component reads the document the program holds; the PDF library has
    // no part in it.
    result = ExportTiffSignatures(run);
  }
  if (result == SourceResult::kEnded) return;
  ShowExportSummary(prompts_, run);
}

void ShowExportSummary(IPrompts& prompts, const ExportRun& run) {
  if (run.exported <= 0) return;
  ShowProductMessage(prompts,
                     FormatString(kSummary, {run.exported, run.total, run.folder.toStdString()}),
                     MB_ICONINFORMATION);
}

bool CDokmoraDlg::ChooseExportFolder(ExportRun& run) {
  // The folder of the last export, else the document's own folder.
  const QString start =
      lastExportFolder_.isEmpty() ? QFileInfo(documentPath_).path() : lastExportFolder_;
  CFolderDialog dialog(prompts_, Qs(LoadString(kChooseFolder)), start);
  if (dialog.DoModal() != IDOK) return false;
  run.folder = dialog.GetFolderPath();
  if (!run.folder.endsWith(u'/')) run.folder += u'/';
  lastExportFolder_ = run.folder;
  run.base = FindLastPathComponent(documentPath_);
  return true;
}

int CDokmoraDlg::WriteSignDataIso(const QString& path, std::span<const std::uint8_t> data) {
  return dokmora::WriteSignDataIso(utilities_.get(), prompts_, path, data);
}

bool CDokmoraDlg::ExportSignature(ExportRun& run, std::span<const std::uint8_t> signData,
                                  const QString& title, int number) {
  if (signData.empty()) return false;
  // A block that is no readable sign data is not written and not counted: its .sdb would
  // open nowhere.
  if (!IsShowableSignData(signData)) {
    Message(kNotReadable, MB_ICONEXCLAMATION);
    return false;
  }
  const QString sdb = run.folder + ExportFileName(run.base, title, number, QStringLiteral(".sdb"));
  const QString csv = run.folder + ExportFileName(run.base, title, number, QStringLiteral(".csv"));
  if (WriteSignDataFile(prompts_, sdb, signData) != kFileWritten) return false;
  // Exported means all its files are there: a file that was not written has been named with
  // its reason, and the signature does not count.
  const bool csvWritten = WriteSignDataCsv(prompts_, csv, signData) == kFileWritten;
  const bool isoWritten = WriteSignDataIso(IsoPathFor(csv), signData) == kFileWritten;
  return csvWritten && isoWritten;
}

CDokmoraDlg::SourceResult CDokmoraDlg::ExportComponentSignatures(ExportRun& run) {
  const int plain = std::max(CountPlainComponentSignatures(documentPath_), 0);
  const int encrypted = std::max(CountEncryptedComponentSignatures(documentPath_), 0);
  if (plain + encrypted == 0) return SourceResult::kNotFound;
  if (encrypted > 0 && !ApplyKeyRule()) return SourceResult::kEnded;
  run.total = plain + encrypted;
  // Every signature in the component's order, as "Show the signature data" walks them. A plain
  // one is numbered by its index from 000, an encrypted one by its ordinal from 001; when the
  // document holds both kinds, every one by its index, so that no two share a name.
  const bool mixed = plain > 0 && encrypted > 0;
  const std::u16string path = documentPath_.toStdU16String();
  std::int32_t count = 0;
  if (!folvane_ || FAILED(folvane_->GetSignatureCount(path, &count))) return SourceResult::kShown;
  int encryptedOrdinal = 0;
  for (int index = 0; index < count; ++index) {
    ComponentSignature signature = FetchComponentSignature(*this, keyFilePath_, index, nullptr);
    if (signature.encrypted) {
      ++encryptedOrdinal;
      if (signature.openResult <= 0) {
        if (Message(kKeyDoesNotMatchSignature, MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR) == IDYES)
          continue;
        break;
      }
      const OpenedSignature& opened = signature.opened;
      // A signature that stays closed is not passed over in silence.
      if (!opened.problem.isEmpty()) {
        if (GoOnPastClosedSignature(prompts_, opened.problem)) continue;
        break;
      }
      if (ExportSignature(run, opened.signData, {}, mixed ? index : encryptedOrdinal)) {
        ++run.exported;
      }
      continue;
    }
    // A plain one only with its SIGNATURE_INFO text; what the text says is not exported.
    std::optional<std::u16string> xml;
    std::int32_t value = -1;
    if (FAILED(folvane_->GetSignatureInfo(path, &xml, index, &value)) || !xml) continue;
    if (ExportSignature(run, signature.block, {}, index)) ++run.exported;
  }
  return SourceResult::kShown;
}

CDokmoraDlg::SourceResult CDokmoraDlg::ExportSignatureFields(ExportRun& run) {
  // Counted on the export's own copy of the document.
  if (CountLoadedSignatureFields() == 0) {
    Message(kNoSignatures, MB_ICONINFORMATION);
    return SourceResult::kShown;
  }
  auto& lib = *pdfLibrary_;
  const int count = lib.FormFieldCount();
  SignatureFieldInfo record(this);
  int number = 0;
  for (int i = 1; i <= count; ++i) {
    const std::optional<SignedFieldRef> ref = SignedSignatureField(i);
    if (!ref) continue;
    ++run.total;
    if (ref->damaged) {
      ReportDamagedField(ref->title);
      continue;
    }
    const std::u16string& title = ref->title;
    const std::string titleText = Utf16ToUtf8(title);

    FieldDecryption field;
    HRESULT status = E_FAIL;
    const FieldOutcome opened =
        OpenSignatureField(*ref, record, field, status, kFieldNotExported, false);
    if (opened == FieldOutcome::kEndRun) return SourceResult::kEnded;
    if (opened == FieldOutcome::kPassedOver) continue;
    if (status < 0) {
      if (GoOnPastKeyMismatch(titleText, Utf16ToUtf8(field.certificateLabel))) continue;
      break;
    }

    ++number;
    // A key-encrypted or Standard record carries the sign data among its tags; the pad library
    // hands over the sign data themselves. Either way the reader leaves the sign data with the
    // header flag 0x0004 cleared: the file holds them decrypted.
    std::vector<std::uint8_t> signData = std::move(field.decrypted);
    BiometricRecordTags tags;
    if (FAILED(FindBiometricRecordTags(signData, tags))) {
      ShowProductMessage(prompts_, FormatString(kPrepareFailed, {ShownText(titleText)}),
                         MB_ICONERROR);
      continue;
    }
    if (ExportSignature(run, signData, Q16(title), number)) ++run.exported;
  }
  return SourceResult::kShown;
}

CDokmoraDlg::SourceResult CDokmoraDlg::ExportTiffSignatures(ExportRun& run) {
  bool anyEncrypted = false;
  const int count = CollectTiffSignatures(anyEncrypted, tiffData_);
  if (count <= 0) {
    Message(kNoSignatures, MB_ICONINFORMATION);
    return SourceResult::kShown;
  }
  if (!ApplyTiffKeyRule(anyEncrypted)) return SourceResult::kEnded;
  run.total = count;
  // One walk over the pages for the whole run: signature i is found where i - 1 was.
  TiffWalk walk;
  tiffWalk_ = &walk;
  const auto walkDone = qScopeGuard([this] { tiffWalk_ = nullptr; });
  for (int i = 1; i <= count; ++i) {
    // Each signature by its own block, as the viewer takes it: decoded from hexadecimal text
    // and decrypted when it is encrypted.
    SignatureTexts texts;
    OpenedSignature opened;
    if (DecryptTiffSignature(*this, keyFilePath_, i, texts, tiffData_, opened) <= 0) {
      Message(anyEncrypted ? kKeyDoesNotMatchDocument : kNoSignatures,
              anyEncrypted ? MB_ICONERROR : MB_ICONINFORMATION);
      break;
    }
    if (!opened.problem.isEmpty()) {
      if (GoOnPastClosedSignature(prompts_, opened.problem)) continue;
      break;
    }
    if (ExportSignature(run, opened.signData, {}, i)) ++run.exported;
  }
  return SourceResult::kShown;
}

}  // namespace dokmora
