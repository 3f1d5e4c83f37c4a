// The signature sources read through the PDF signing component Folvane, through the TIFF
// signing component Grennix and from content-signing fields, for "Show the signature data".
// The queries themselves are Qt-free (verifier/core/); here they meet the main window's state:
// its components, its document and the key the user chose.

#include "verifier/signature_sources.h"

#include "platform/components/folvane/folvane.h"
#include "platform/controls/document_view.h"
#include "platform/winapi/prompts.h"
#include "signdata/sign_data_blob.h"
#include "verifier/certificate_lookup.h"
#include "verifier/core/component_signatures.h"
#include "verifier/core/encrypted_signature.h"
#include "verifier/core/sign_data_block.h"
#include "verifier/core/signature_info.h"
#include "verifier/core/tiff_signatures.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/secret_text.h"
#include "verifier/ui_text.h"
#include "verify/keys/pad_hardware_type.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kDataUnreadable = 2400;
constexpr int kMinimumPathLength = 4;

QString Q16(const std::u16string& text) {
  return QString::fromStdU16String(text);
}

TiffSignatureSource TiffSource(CDokmoraDlg& window, const std::vector<std::uint8_t>& tiff) {
  return {window.grennix(), tiff, window.view() ? window.view()->GetPageCount() : 0,
          window.tiffWalk()};
}

// Decrypts an encrypted block (the bytes after its header) with the key the user chose.
void OpenEncryptedBlock(CDokmoraDlg& window, const QString& keyFile, std::uint32_t version,
                        const std::vector<std::uint8_t>& encrypted, OpenedSignature& out) {
  out.encrypted = true;
  const std::optional<crypto::StoreCertificate> certificate = window.ChosenStoreCertificate();
  const std::u16string keyPath = keyFile.toStdU16String();
  const SecretText password(window.keyPassword());
  const SignatureKey key{certificate ? &*certificate : nullptr, keyPath, password.view(),
                         &window.blockReadings()};
  const DecryptOutcome outcome = DecryptSignatureBlock(version, encrypted, key, out.signData);
  if (outcome != DecryptOutcome::kDecrypted) {
    out.problem = Qs(LoadString(DecryptOutcomeText(outcome)));
  }
}

}  // namespace

void OpenPlainBlock(std::vector<std::uint8_t> block, OpenedSignature& out) {
  out.encrypted = false;
  if (const auto header = SignDataHeader::Read(block)) out.deviceType = header->deviceType;
  if (!IsShowableSignData(block)) {
    out.signData.clear();
    out.problem = Qs(LoadString(kDataUnreadable));
    return;
  }
  out.signData = std::move(block);
  out.problem.clear();
}

std::optional<crypto::StoreCertificate> CDokmoraDlg::ChosenStoreCertificate() const {
  if (certificateSubject_.size() <= 1) return std::nullopt;
  return FindStoreCertificateBySubject(certificateStoreFolder_, certificateSubject_);
}

int CDokmoraDlg::CountPlainComponentSignatures(const QString& path) {
  if (path.size() < kMinimumPathLength) return -2;
  return CountComponentSignatures(folvane_.get(), documentPath_.toStdU16String(), false);
}

int CDokmoraDlg::CountEncryptedComponentSignatures(const QString& path) {
  if (path.size() < kMinimumPathLength) return -2;
  return CountComponentSignatures(folvane_.get(), documentPath_.toStdU16String(), true);
}

int CDokmoraDlg::CollectTiffSignatures(bool& anyEncrypted, const std::vector<std::uint8_t>& tiff) {
  anyEncrypted = false;
  bool anyHexText = false;  // each signature's block says again whether it is hexadecimal text
  return dokmora::CollectTiffSignatures(TiffSource(*this, tiff), anyEncrypted, anyHexText);
}

int CDokmoraDlg::GetTiffSignature(int i, int& page, Rect32& rect, bool& highlight,
                                  const std::vector<std::uint8_t>& tiff) {
  return dokmora::GetTiffSignature(TiffSource(*this, tiff), i, page, &rect, highlight);
}

int CDokmoraDlg::GetTiffSignatureInfo(int i, std::vector<std::uint8_t>& signData,
                                      SignatureTexts& texts, QString& padTypeCode,
                                      const std::vector<std::uint8_t>& tiff, std::int32_t* kind) {
  TiffSignatureInfo info;
  info.identification.time = texts.timestamp.toStdU16String();
  const int result = dokmora::GetTiffSignatureInfo(TiffSource(*this, tiff), i, info);
  texts.machine = Q16(info.signer.machine);
  texts.user = Q16(info.signer.user);
  texts.padId = Q16(info.identification.padId);
  texts.padType = Q16(info.identification.padTypeName);
  texts.timestamp = Q16(info.identification.time);
  padTypeCode = Q16(info.identification.padTypeCode);
  signData = std::move(info.block);
  if (kind) *kind = info.kind;
  return result;
}

HRESULT ParseSignatureInfo(IPrompts&, std::u16string_view xml, SignatureTexts& texts) {
  SignatureInfoTexts read{texts.timestamp.toStdU16String(), texts.padType.toStdU16String(),
                          texts.version.toStdU16String(),   texts.user.toStdU16String(),
                          texts.machine.toStdU16String(),   texts.padId.toStdU16String()};
  const HRESULT hr = ParseSignatureInfo(xml, read);
  if (hr == S_OK) {
    texts.timestamp = Q16(read.timestamp);
    texts.padType = Q16(read.padModel);
    texts.version = Q16(read.version);
    texts.user = Q16(read.user);
    texts.machine = Q16(read.machine);
    texts.padId = Q16(read.padId);
  }
  return hr;
}

int OpenEncryptedComponentBlock(CDokmoraDlg& mainWindow, const QString& keyFile,
                                const std::vector<std::uint8_t>& block, OpenedSignature& out) {
  out = {};
  SignDataPrefix prefix;
  SignDataHeaderWords header;
  int result = ReadSignDataPrefix(block, &prefix);
  if (result == 1) result = ReadSignDataHeader(block, &header);
  if (result != 1) return result;
  out.deviceType = header.deviceType;
  std::vector<std::uint8_t> encrypted;
  result = StripSignDataHeader(&block, &encrypted);
  if (result <= 0) return result;
  OpenEncryptedBlock(mainWindow, keyFile, prefix.version, encrypted, out);
  return 1;
}

ComponentSignature FetchComponentSignature(CDokmoraDlg& mainWindow, const QString& keyFile,
                                           int index, ComponentPlace* place) {
  ComponentSignature signature;
  components::IFolvane* folvane = mainWindow.folvane();
  if (!folvane) return signature;
  const std::u16string path = mainWindow.documentPath().toStdU16String();
  HRESULT fetched = E_FAIL;
  if (place) {
    Rect32& rect = place->rect;
    fetched = folvane->GetSignDataAndPlace(path, index, &signature.block, &place->page, &rect.left,
                                           &rect.top, &rect.right, &rect.bottom);
    place->known = SUCCEEDED(fetched);
  } else {
    std::int32_t value = -1;
    fetched = folvane->GetSignData(path, index, &signature.block, &value);
  }
  if (FAILED(fetched)) signature.block.clear();
  SignDataHeaderWords header;
  signature.encrypted = ReadSignDataHeader(signature.block, &header) == 1 && header.encrypted();
  if (signature.encrypted) {
    signature.openResult =
        OpenEncryptedComponentBlock(mainWindow, keyFile, signature.block, signature.opened);
    signature.block.clear();
  }
  return signature;
}

int DecryptTiffSignature(CDokmoraDlg& mainWindow, const QString& keyFile, int i,
                         SignatureTexts& texts, const std::vector<std::uint8_t>& tiff,
                         OpenedSignature& out) {
  out = {};
  std::vector<std::uint8_t> block;
  QString padTypeCode;
  std::int32_t kind = 0;
  const int found = mainWindow.GetTiffSignatureInfo(i, block, texts, padTypeCode, tiff, &kind);
  if (found <= 0) return found;
  const bool hexText = kind == kTiffHexTextKind;
  std::vector<std::uint8_t> encrypted;
  std::uint32_t version = 0;
  const int prepared = PrepareTiffSignData(&block, hexText, &encrypted, out.deviceType, &version);
  if (prepared == 1) {
    OpenEncryptedBlock(mainWindow, keyFile, version, encrypted, out);
    texts.padType = Q16(PadHardwareTypeName(out.deviceType));
    return 1;
  }
  // Not encrypted: the block (decoded from its text) is the sign data itself.
  std::vector<std::uint8_t> binary;
  if (DecodeTiffBlock(block, kind, binary) == 1) {
    OpenPlainBlock(std::move(binary), out);
  } else {
    out.problem = Qs(LoadString(kDataUnreadable));
  }
  return 1;
}

}  // namespace dokmora
