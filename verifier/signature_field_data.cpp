// The biometric data of the PDF signature fields: for each signed field the signature
// dictionary is read, a key obtained as the field's encryption method needs it, the biometric
// data decrypted, the decrypted record's tags read, hash 1 (the document) and hash 2 (the pad's
// signature over the hashes) judged, and the signature shown with what was found.
//
// Everything that belongs to one field lives in that field's pass of the loop (its
// FieldDecryption, tags and texts), and the field record is reset by each dictionary read, so
// nothing of an earlier field is shown or checked again.

#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/prompts.h"
#include "platform/winapi/string_table.h"
#include "signdata/sign_data_blob.h"
#include "verifier/core/pad_security_view.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/field_decryption.h"
#include "verifier/loaded_document.h"
#include "verifier/ui_text.h"
#include "verify/hex_text.h"
#include "verify/keys/biometric_record.h"
#include "verify/keys/document_hash.h"
#include "verify/keys/pad_hardware_type.h"
#include "verify/keys/pad_signature.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kRecordUnreadable = 2027;
constexpr std::uint32_t kBioDataUnreadable = 2054;
constexpr std::uint32_t kHashNotComputed = 2090;

constexpr const char* kHash1Invalid =
    "DOCUMENT HASH1: %s\n\n IS INVALID\n\nDOCUMENT HASH1: %s\n\nSIGNED BY: %s";

std::size_t DigestLength(std::u16string_view algorithm) {
  if (algorithm == u"SHA-512") return 64;
  if (algorithm == u"SHA-256") return 32;
  if (algorithm == u"SHA-1") return 20;
  return 0;
}

std::u16string AlgorithmByHashLength(std::size_t characters) {
  switch (characters / 2) {
    case 20:
      return u"SHA-1";
    case 32:
      return u"SHA-256";
    case 64:
      return u"SHA-512";
    default:
      return {};
  }
}

HashVerdict Hash2Verdict(const SignatureFieldInfo& record) {
  switch (JudgeHash2(record, false)) {
    case Hash2State::kValid:
      return HashVerdict::kValid;
    case Hash2State::kNotSigned:  // no signature or no hashes to check: nothing was judged
      return HashVerdict::kNotComputed;
    case Hash2State::kInvalid:
      break;
  }
  return HashVerdict::kInvalid;
}

QString Q16(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

}  // namespace

HRESULT CDokmoraDlg::ShowSignatureFieldData(const QString& path) {
  if (!pdfLibrary_ || !pdfLibrary_->usable() || path.size() < 4) return E_FAIL;
  const LoadedDocument loaded(*pdfLibrary_, documentPath_);
  if (!loaded) return E_FAIL;
  return ShowLoadedSignatureFields();
}

CDokmoraDlg::SourceResult CDokmoraDlg::ShowSignatureFields() {
  if (!pdfLibrary_ || !pdfLibrary_->usable() || documentPath_.size() < 4) {
    return SourceResult::kShown;
  }
  const LoadedDocument loaded(*pdfLibrary_, documentPath_);
  if (!loaded) return SourceResult::kShown;
  if (CountLoadedSignatureFields() == 0) return SourceResult::kNotFound;
  ShowLoadedSignatureFields();
  return SourceResult::kShown;
}

HRESULT CDokmoraDlg::ShowLoadedSignatureFields() {
  const std::filesystem::path document = ToPath(documentPath_);
  auto& lib = *pdfLibrary_;
  lib.SetOrigin(1);
  const int count = lib.FormFieldCount();

  SignatureFieldInfo record(this);
  record.trustStoreFolder = trustFolder_;
  record.padMakerCertificateFolder = padMakerFolder_;
  HRESULT status = E_FAIL;

  for (int i = 1; i <= count; ++i) {
    const std::optional<SignedFieldRef> ref = SignedSignatureField(i);
    if (!ref) continue;
    if (ref->damaged) {
      ReportDamagedField(ref->title);
      continue;
    }
    const std::u16string& title = ref->title;
    const std::string titleText = Utf16ToUtf8(title);
    FieldDecryption field;
    const FieldOutcome opened =
        OpenSignatureField(*ref, record, field, status, kBioDataUnreadable, true);
    if (opened == FieldOutcome::kEndRun) return E_FAIL;
    if (opened == FieldOutcome::kPassedOver) continue;
    const bool padEncrypted = field.method == FieldMethod::kPad;
    bool hash1Failed = false;
    if (padEncrypted && status >= 0) {
      // Hash 2 right after the pad's decryption, with hash 1 over the length the block names;
      // without a pad hash or a length there is nothing to compare, which is no failure.
      record.hash1Computed.clear();
      if (!field.hash1.empty() && record.contentLength > 0 &&
          FAILED(CreateHashFromPDFFile(record, document, field.hash1.size()))) {
        ShowStringMessage(prompts_, kHashNotComputed, MB_ICONWARNING);
        hash1Failed = true;
      }
      VerifyPadSignature(record, field.rsaSignature, field.hash1, field.hash2);
    }

    if (status < 0) {
      if (GoOnPastKeyMismatch(titleText, Utf16ToUtf8(field.certificateLabel))) continue;
      break;
    }

    // The decrypted record's tags.
    BiometricRecordTags tags;
    std::u16string user, version, encoding;
    tags.padSerial = u"0";
    if (padEncrypted) {
      // The tags of a pad-encrypted field stand in its SD2Block; its sign data are what the pad
      // library decrypted, and their header names the pad.
      std::vector<std::uint8_t> block = field.encrypted;
      status = FindBiometricRecordTags(block, tags);
      if (!field.hash1.empty() && tags.documentHash.empty()) {
        tags.documentHash = BytesToHexText(field.hash1);
      }
      if (const auto header = SignDataHeader::Read(field.decrypted)) {
        tags.deviceType = header->deviceType;
      }
    } else {
      status = FindBiometricRecordTags(field.decrypted, tags);
      if (record.filter == u"ondrevik.folvane" && record.sigVersion.size() > 2) {
        tags.padSerial = record.deviceId;
      }
      if (!tags.documentHash.empty() && tags.hashAlgorithm.empty()) {
        tags.hashAlgorithm = AlgorithmByHashLength(tags.documentHash.size());
      }
    }
    if (status < 0) {
      ShowStringMessage(prompts_, kRecordUnreadable, MB_ICONERROR);
      view_->ClearHighlight();
      return E_FAIL;
    }

    // Hash 1: the document's first bytes against the document hash of the record. Without a
    // stored hash, a known algorithm or a signed length there is nothing to compare.
    record.contentLength = ParseSignedLength(tags.signedLength);
    if (const std::size_t digestLength = DigestLength(tags.hashAlgorithm);
        digestLength != 0 && record.contentLength > 0 && !tags.documentHash.empty()) {
      record.hash1Computed.clear();
      status = CreateHashFromPDFFile(record, document, digestLength);
      if (FAILED(status)) hash1Failed = true;
    }
    std::u16string documentHash = UpperAscii(tags.documentHash);
    if (record.hash1Computed.size() > documentHash.size()) {
      documentHash.insert(0, record.hash1Computed.size() - documentHash.size(), u'0');
    }
    GetRecordUserId(record.xmlInfo, user);

    SignatureVerdicts verdicts;
    if (documentHash.empty() || record.hash1Computed.empty()) {
      verdicts.hash1 = HashVerdict::kNotComputed;
    } else if (documentHash == record.hash1Computed) {
      verdicts.hash1 = HashVerdict::kValid;
    } else {
      verdicts.hash1 = HashVerdict::kInvalid;
      ShowProductMessage(prompts_,
                         FormatText(kHash1Invalid, {Utf16ToUtf8(record.hash1Computed),
                                                    Utf16ToUtf8(documentHash), Utf16ToUtf8(user)}),
                         MB_ICONERROR);
    }
    if (hash1Failed) status = E_FAIL;
    if (padEncrypted) {
      verdicts.hash2 = Hash2Verdict(record);
      // A pad signature that holds but covers only hash 2 (PKCS #1 v1.5 with the digest's
      // identifier checks just the first digest) does not tie the data to this document.
      if (verdicts.hash1 == HashVerdict::kValid &&
          UpperAscii(record.securityMode) == u"COMBINATION" &&
          !PadSignatureCovers(record, field.hash1.size(), field.hash2.size()).hash1 &&
          record.hash2Status == S_OK) {
        verdicts.hash1 = HashVerdict::kNotCoveredByPad;
      }
    }

    std::u16string padType = PadHardwareTypeName(tags.deviceType);
    if (!IsKnownPadHardwareType(tags.deviceType) && !tags.padModel.empty()) {
      padType = tags.padModel;
    }
    GetRecordEncoding(record.xmlInfo, encoding);
    if ((encoding == u"UTF-8" || encoding == u"UTF-16") && tags.machine.empty()) {
      GetRecordMachine(record.xmlInfo, tags.machine);
    }
    if (user.empty()) user = record.shown.name;
    GetRecordVersion(record.xmlInfo, version);
    if (version.empty()) version = record.softwareVersion;

    SignatureTexts texts;
    texts.version = Q16(version);
    texts.timestamp = Q16(record.shown.signingTime);
    texts.padType = Q16(padType);
    texts.padId = Q16(tags.padSerial);
    texts.machine = Q16(tags.machine);
    texts.user = Q16(user);
    const int answer =
        ShowSignatureViewingForRecord(field.decrypted, *this, texts, &record, Q16(title), verdicts);
    view_->ClearHighlight();
    if (answer != IDOK) break;
  }
  return status;
}

}  // namespace dokmora
