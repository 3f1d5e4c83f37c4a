// "Show the signature data" for the content-signing fields of a document: each field's sign data
// decrypted with the chosen key, its hashes and the pad's signature judged, and the signature
// shown in the viewing dialog field by field.
//
// Two encryptions, chosen by the record's SDVersion: 10, an XML record with the sign data and the
// document hash encrypted for the PKCS #12 key (or a store certificate's key); any other, the
// pad's block, which the pad library opens with the PKCS #12 key file. Everything of a field
// (its record, key, decrypted bytes, hashes and texts) is made for that field alone.

#include "platform/controls/document_view.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/prompts.h"
#include "verifier/certificate_lookup.h"
#include "verifier/content_signing_run.h"
#include "verifier/core/pad_security_view.h"
#include "verifier/core/signature_info.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/secret_text.h"
#include "verifier/signature_viewing.h"
#include "verifier/ui_text.h"
#include "verifier/wait_cursor.h"
#include "verify/content_signing/content_signature.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/hex_text.h"
#include "verify/keys/bio_decryption.h"
#include "verify/keys/document_hash.h"
#include "verify/keys/key_bytes.h"
#include "verify/keys/pad_block.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kKeyLoadFailed = 2025;
constexpr std::uint32_t kStoreNotForPad = 2039;
constexpr std::uint32_t kKeyFormatNotSupported = 2055;
constexpr std::uint32_t kHashNotComputed = 2090;
constexpr std::uint32_t kDocumentHashInvalid = 2166;

QString Q16(std::u16string_view text) {
  return QString::fromStdU16String(std::u16string(text));
}

// The pad's signature as the viewer judges it: it vouches for the field only when it covers the
// image (and, for the pad's block, the biometric data).
HashVerdict PadSignatureVerdict(const SignatureFieldInfo& record,
                                const ContentSigningFindings& found, bool padBlock) {
  const Hash2State hash2 = JudgeHash2(record, false);
  if (hash2 == Hash2State::kNotSigned) return HashVerdict::kNotComputed;
  const bool covered = found.covers.hash1 && (!padBlock || found.covers.hash2);
  return hash2 == Hash2State::kValid && covered ? HashVerdict::kValid : HashVerdict::kInvalid;
}

HashVerdict Hash1Verdict(const PadSecurityInfo& info) {
  switch (JudgeHash1(info)) {
    case Hash1State::kValid:
      return HashVerdict::kValid;
    case Hash1State::kInvalid:
      return HashVerdict::kInvalid;
    case Hash1State::kNotComputed:
      break;
  }
  return HashVerdict::kNotComputed;
}

}  // namespace

FieldOutcome CDokmoraDlg::DecryptContentSigning(const ContentSignature& cs,
                                                SignatureFieldInfo& record,
                                                std::vector<std::uint8_t>& decrypted,
                                                HRESULT& status) {
  decrypted.clear();
  status = E_FAIL;
  // The key: a store certificate when one is chosen, else the key file, which must be a PKCS #12
  // file for both encryptions; the pad's block opens with a PKCS #12 file only.
  const bool useStore = certificateSubject_.size() > 1;
  const bool padBlock = cs.sdVersion != 10;
  if (useStore && padBlock) {
    ShowStringMessage(prompts_, kStoreNotForPad, MB_ICONWARNING);
    return FieldOutcome::kEndRun;
  }
  KeyBytes key;
  if (!useStore) {
    if (IsPemOrKeyFile(keyFilePath_)) {
      ShowStringMessage(prompts_, kKeyFormatNotSupported, MB_ICONWARNING);
      return FieldOutcome::kEndRun;
    }
    if (FAILED(ReadPrivateKeyFile(key, record, keyFilePath_.toStdU16String()))) {
      ShowStringMessage(prompts_, kKeyLoadFailed, MB_ICONERROR);
      return FieldOutcome::kEndRun;
    }
  }
  // The decryption fills the pad's items into the record, which starts afresh for the field.
  record.Reset();
  const SecretText password(keyPassword_);
  if (useStore) {
    if (const auto certificate =
            FindStoreCertificateBySubject(certificateStoreFolder_, certificateSubject_)) {
      status = DecryptBioDataWithStoreCertificate(*certificate, cs.signData, decrypted);
    }
  } else {
    std::vector<std::uint8_t> storedHash1, storedHash2;
    status = RSADecryptSD2RawBlockInternal(record, cs.sdVersion, key, cs.signData, password.view(),
                                           decrypted, storedHash1, storedHash2);
  }
  crypto::Wipe(key);
  return FieldOutcome::kDone;
}

int CDokmoraDlg::ShowContentSigningRecord(const ContentSignature& cs,
                                          const std::filesystem::path& document,
                                          const std::vector<std::uint8_t>& decrypted,
                                          SignatureFieldInfo& record, HRESULT& status) {
  // The decrypted record's SIGNATURE_INFO replaces what the field's record said of the signing.
  SignatureInfoTexts info{cs.time, cs.padType, cs.version, cs.userId, cs.machine, cs.padId};
  std::vector<std::uint8_t> signData;
  std::string documentHash;
  if (FAILED(ParseSignatureInfoWithSignData(decrypted, signData, documentHash, info))) {
    signData.clear();
  }

  // Hash 1: the document before signing against the document hash of the decrypted record. That
  // record is encrypted for the recipient's certificate, which anyone may hold, and the pad's
  // signature covers the image only: a matching hash is therefore covered by no signature and
  // never reads valid. A hash that does not match still shows that the data were made for
  // another document.
  SignatureVerdicts verdicts;
  verdicts.hash1 = HashVerdict::kNotComputed;
  record.hash1Computed.clear();
  HRESULT hashed = S_OK;
  if (cs.contentLength > 0 && !documentHash.empty()) {
    record.contentLength = static_cast<std::uint32_t>(cs.contentLength);
    hashed = CreateHashFromPDFFile(record, document, cs.hashAlgo == u"SHA512" ? 64 : 32);
    status = hashed;
  }
  std::u16string expected(documentHash.begin(), documentHash.end());
  expected = UpperAscii(expected);
  if (SUCCEEDED(hashed) && !record.hash1Computed.empty()) {
    if (expected == record.hash1Computed) {
      verdicts.hash1 = HashVerdict::kNotCoveredByPad;
    } else {
      verdicts.hash1 = HashVerdict::kInvalid;
      ShowProductMessage(
          prompts_,
          FormatString(kDocumentHashInvalid, {documentHash, Utf16ToUtf8(record.hash1Computed)}),
          MB_ICONERROR);
    }
  }

  const SignatureTexts texts{Q16(info.version), Q16(info.timestamp), Q16(info.padModel),
                             Q16(info.padId),   Q16(info.machine),   Q16(info.user)};
  const int answer =
      ShowSignatureViewingForRecord(signData, *this, texts, &record, Q16(cs.name), verdicts);
  if (answer == IDCANCEL) return IDCANCEL;
  // A document that could not be hashed is said as such, not as a key that does not fit.
  if (FAILED(hashed)) ShowStringMessage(prompts_, kHashNotComputed, MB_ICONWARNING);
  return answer;
}

HRESULT CDokmoraDlg::ShowContentSigningData(const QString& path) {
  const std::unique_ptr<ContentSigningRun> run = StartContentSigningRun(path, true);
  if (!run || run->fields.empty()) return E_FAIL;
  SignatureFieldInfo& record = run->record;
  const std::filesystem::path document = ToPath(path);

  HRESULT status = E_FAIL;
  for (const ContentSigningFieldRecord& field : run->fields) {
    WaitCursor wait;
    if (ReadContentSigningField(field, true) != ContentSigningRead::kRead) continue;
    const ContentSignature& cs = field.cs();
    const std::string title = Utf16ToUtf8(ShownText(field.title));

    std::vector<std::uint8_t> decrypted;
    HRESULT decryption = E_FAIL;
    if (DecryptContentSigning(cs, record, decrypted, decryption) == FieldOutcome::kEndRun) {
      view_->ClearHighlight();
      return E_FAIL;
    }
    if (decryption < 0) {
      const std::string certificate =
          cs.bioCertRef.empty() ? std::string("...") : Utf16ToUtf8(ShownText(cs.bioCertRef));
      if (GoOnPastKeyMismatch(title, certificate)) continue;
      break;
    }
    if (decryption > 0 && cs.sdVersion == 10) {
      // Not the decryption's plain success: no SIGNATURE_INFO to rely on, the next field.
      view_->ClearHighlight();
      continue;
    }

    int answer = IDOK;
    if (cs.sdVersion != 10) {
      // The pad's hashes are computed again from what the record holds and judged with the
      // pad's signature; what the pad reported stays beside them for the security view.
      const ContentSigningFindings found = CheckContentSignature(cs, document, field.place, record);
      status = found.status;
      SignatureVerdicts verdicts;
      verdicts.hash2 = PadSignatureVerdict(record, found, true);
      // Hash 1 of a content signature is the image's digest, which the pad reported too.
      record.hash1Computed = found.hash1.empty() ? u"" : BytesToHexText(found.hash1);
      verdicts.hash1 = Hash1Verdict(record);
      // The revision the record was written in (never the length it names, which nothing
      // signs), and the document as it was before signing, whatever the pad's signature says:
      // the record's lengths are what "Save revision..." writes, and the Standard-mode checksum
      // left the length before signing in contentLength.
      record.contentLength = field.place.located() && field.place.end <= UINT32_MAX
                                 ? static_cast<std::uint32_t>(field.place.end)
                                 : 0;
      record.originalLength = static_cast<std::uint32_t>(std::max(cs.contentLength, 0));
      const SignatureTexts texts{Q16(cs.version), Q16(cs.time),    Q16(cs.padType),
                                 Q16(cs.padId),   Q16(cs.machine), Q16(cs.userId)};
      answer =
          ShowSignatureViewingForRecord(decrypted, *this, texts, &record, Q16(cs.name), verdicts);
    } else {
      answer = ShowContentSigningRecord(cs, document, decrypted, record, status);
    }
    view_->ClearHighlight();
    if (answer == IDCANCEL) break;
  }
  return status;
}

}  // namespace dokmora
