// One PDF signature field's biometric data decrypted by the field's method, with the key it
// needs: the steps that showing and exporting the signature data share.

#include "verifier/field_decryption.h"

#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "platform/winapi/string_table.h"
#include "verifier/certificate_lookup.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/integrity/field_verification.h"
#include "verifier/secret_text.h"
#include "verifier/ui_text.h"
#include "verify/error_reporting.h"
#include "verify/keys/bio_decryption.h"
#include "verify/keys/pad_block.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kKeyLoadFailed = 2025;
constexpr std::uint32_t kKeyDoesNotMatchField = 2026;
constexpr std::uint32_t kStoreNotForPad = 2039;
constexpr std::uint32_t kKeyFormatNotForPad = 2055;
constexpr std::uint32_t kUnknown = 2088;
constexpr std::uint32_t kFieldUnreadable = 2382;
constexpr std::uint32_t kFieldUnreadableUnnamed = 2383;

}  // namespace

bool KeyFileEndsWith(const QString& path, const char* suffix) {
  return path.right(3).compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

bool IsPemOrKeyFile(const QString& path) {
  return KeyFileEndsWith(path, "pem") || KeyFileEndsWith(path, "key");
}

std::u16string BioCertificateLabel(const SignatureFieldInfo& record) {
  if (!record.bioCertRef.empty()) return record.bioCertRef;
  if (!record.bioCertFileName.empty()) return record.bioCertFileName;
  std::u16string label = GetCertificateInfoFromXml(record);
  return label.empty() ? Utf8ToUtf16(LoadString(kUnknown)) : label;
}

std::optional<SignedFieldRef> CDokmoraDlg::SignedSignatureField(int index) {
  auto& lib = *pdfLibrary_;
  const int page = lib.FormFieldPage(index);
  if (lib.FormFieldType(index) != kSignatureFieldType || page < 1) return std::nullopt;
  SignatureFieldValue value = ReadSignatureFieldValue(lib, index);
  if (!value.hasSignature() && !value.damaged) return std::nullopt;  // an unsigned field
  SignedFieldRef ref{index, page, lib.FormFieldTitle(index), {}};
  if (value.hasSignature()) {
    ref.value = std::move(value.text);
  } else {
    ref.damaged = true;
  }
  return ref;
}

void CDokmoraDlg::ReportDamagedField(const std::u16string& title) {
  const std::string text = title.empty()
                               ? LoadString(kFieldUnreadableUnnamed)
                               : FormatString(kFieldUnreadable, {Utf16ToUtf8(ShownText(title))});
  ShowProductMessage(prompts_, text, MB_ICONERROR);
}

FieldOutcome CDokmoraDlg::OpenSignatureField(const SignedFieldRef& ref, SignatureFieldInfo& record,
                                             FieldDecryption& field, HRESULT& status,
                                             std::uint32_t unreadable, bool mark) {
  if (FAILED(ReadPdfSignatureBioData(record, ref.value, field.encrypted))) {
    ShowProductMessage(prompts_, FormatString(unreadable, {Utf16ToUtf8(ShownText(ref.title))}),
                       MB_ICONERROR);
    return FieldOutcome::kPassedOver;
  }
  if (PrepareFieldKey(record, field) == FieldOutcome::kEndRun) return FieldOutcome::kEndRun;
  Rect32 rect;
  if (mark && SUCCEEDED(GetFieldViewRect(ref.index, rect))) {
    view_->HighlightRect(ref.page, rect.left, rect.top, rect.right, rect.bottom, 1);
  }
  if (DecryptFieldData(record, field, status) == FieldOutcome::kEndRun) {
    if (mark) view_->ClearHighlight();
    return FieldOutcome::kEndRun;
  }
  return FieldOutcome::kDone;
}

bool CDokmoraDlg::GoOnPastKeyMismatch(const std::string& title, const std::string& certificate) {
  const int answer = ShowProductMessage(
      prompts_, FormatString(kKeyDoesNotMatchField, {ShownText(title), ShownText(certificate)}),
      MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR);
  view_->ClearHighlight();
  return answer == IDYES;
}

FieldOutcome CDokmoraDlg::PrepareFieldKey(SignatureFieldInfo& record, FieldDecryption& field) {
  field.certificateLabel = BioCertificateLabel(record);
  if (IsStandardMethod(record.xmlInfo)) {
    field.method = FieldMethod::kStandard;
    return FieldOutcome::kDone;
  }
  // A key chosen once serves the fields after it; without one, the key texts tell whether to
  // ask (a key file path too short, then no password for a file that is no PEM file).
  auto noSubject = [this] { return certificateSubject_.size() <= 1; };
  auto mustAsk = [&](int step) {
    if (step == 0) return keyFilePath_.size() <= 3 && noSubject();
    return noSubject() && keyPassword_.isEmpty() && !KeyFileEndsWith(keyFilePath_, "pem");
  };
  for (int step = 0; step < 2; ++step) {
    if (keyLoaded_ || !mustAsk(step)) continue;
    if (!SelectPrivateKey(keyFilePath_, keyPassword_, certificateSubject_)) {
      return FieldOutcome::kEndRun;
    }
  }
  const bool useStore = !noSubject();
  // With a store certificate chosen, a key file named earlier is not the key.
  if (keyFilePath_.size() > 3 && !useStore &&
      FAILED(ReadPrivateKeyFile(field.key, record, keyFilePath_.toStdU16String()))) {
    ShowStringMessage(prompts_, kKeyLoadFailed, MB_ICONERROR);
    return FieldOutcome::kEndRun;
  }
  if (record.sdVersion == u"11") {
    field.method = FieldMethod::kPad;
  } else {
    field.method = useStore ? FieldMethod::kStore : FieldMethod::kKeyFile;
  }
  return FieldOutcome::kDone;
}

FieldOutcome CDokmoraDlg::DecryptFieldData(SignatureFieldInfo& record, FieldDecryption& field,
                                           HRESULT& status) {
  const SecretText password(keyPassword_);
  status = E_FAIL;
  switch (field.method) {
    case FieldMethod::kStandard:
      OutputDebugText("\tStandardSignature\n");
      status = BlowfishDecryptBioData(field.encrypted, field.decrypted);
      break;
    case FieldMethod::kPad: {
      OutputDebugText("\tSIGNDATA2\n");
      // The pad library opens its blocks with a PKCS #12 key file only.
      const bool keyFormat = IsPemOrKeyFile(keyFilePath_);
      if (keyFormat || certificateSubject_.size() > 1) {
        ShowStringMessage(prompts_, keyFormat ? kKeyFormatNotForPad : kStoreNotForPad,
                          MB_ICONWARNING);
        crypto::Wipe(field.key);
        return FieldOutcome::kEndRun;
      }
      status =
          RSADecryptSD2BlockInternal(record, field.encrypted, field.key, password.view(),
                                     field.decrypted, field.rsaSignature, field.hash1, field.hash2);
      break;
    }
    case FieldMethod::kStore:
      OutputDebugText("\tNO SIGNDATA\n");
      if (const auto certificate =
              FindStoreCertificateBySubject(certificateStoreFolder_, certificateSubject_)) {
        status = DecryptBioDataWithStoreCertificate(*certificate, field.encrypted, field.decrypted);
      }
      break;
    case FieldMethod::kKeyFile:
      OutputDebugText("\tNO SIGNDATA\n");
      status = DecryptBioDataWithKeyFile(record, field.key, field.encrypted, field.decrypted,
                                         password.view());
      break;
  }
  crypto::Wipe(field.key);
  return FieldOutcome::kDone;
}

}  // namespace dokmora
