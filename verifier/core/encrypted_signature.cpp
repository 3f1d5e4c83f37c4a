#include "verifier/core/encrypted_signature.h"

#include "signdata/raw_data.h"
#include "signdata/sign_data_blob.h"
#include "verify/keys/bio_decryption.h"
#include "verify/keys/key_bytes.h"
#include "verify/keys/pad_block.h"
#include "verify/keys/private_key_file.h"
#include "verify/signature_field_info.h"

namespace dokmora {
namespace {

constexpr std::uint32_t kTextNoKey = 2390;
constexpr std::uint32_t kTextKeyUnreadable = 2391;
constexpr std::uint32_t kTextPadNeedsKeyFile = 2392;
constexpr std::uint32_t kTextPadNeedsPkcs12 = 2393;
constexpr std::uint32_t kTextKeyDoesNotMatch = 2394;
constexpr std::uint32_t kTextNotSignData = 2395;

DecryptOutcome Finish(HRESULT hr, std::vector<std::uint8_t>& plaintext,
                      std::vector<std::uint8_t>& signData) {
  if (FAILED(hr) || plaintext.empty()) return DecryptOutcome::kKeyDoesNotMatch;
  if (!IsShowableSignData(plaintext)) return DecryptOutcome::kNotSignData;
  signData = std::move(plaintext);
  return DecryptOutcome::kDecrypted;
}

}  // namespace

bool IsShowableSignData(std::span<const std::uint8_t> blob) {
  const auto header = SignDataHeader::Read(blob);
  if (!header || header->version < 8 || header->version > 10) return false;
  std::vector<std::uint8_t> copy(blob.begin(), blob.end());
  CRawData record(0, nullptr);
  const auto points = record.ParseBlob(copy);
  return points && !points->empty();
}

DecryptOutcome DecryptSignatureBlock(std::uint32_t version, std::span<const std::uint8_t> encrypted,
                                     const SignatureKey& key, std::vector<std::uint8_t>& signData) {
  signData.clear();
  const bool padEncrypted = version == kPadEncryptedVersion;
  std::vector<std::uint8_t> plaintext;
  if (key.certificate) {
    if (padEncrypted) return DecryptOutcome::kPadNeedsKeyFile;
    const HRESULT hr =
        DecryptBioDataWithStoreCertificate(*key.certificate, encrypted, plaintext, key.readings);
    return Finish(hr, plaintext, signData);
  }
  if (key.keyFile.size() < 4) return DecryptOutcome::kNoKey;
  SignatureFieldInfo record;
  KeyBytes keyBytes;
  if (FAILED(ReadPrivateKeyFile(keyBytes, record, key.keyFile))) {
    return DecryptOutcome::kKeyUnreadable;
  }
  HRESULT hr = E_FAIL;
  if (padEncrypted) {
    if (!record.keyIsPkcs12) return DecryptOutcome::kPadNeedsPkcs12;
    std::vector<std::uint8_t> hash1, hash2;
    hr = RSADecryptSD2RawBlockInternal(record, static_cast<int>(version), keyBytes, encrypted,
                                       key.password, plaintext, hash1, hash2);
  } else {
    hr = DecryptBioDataWithKeyFile(record, keyBytes, encrypted, plaintext, key.password,
                                   key.readings);
  }
  crypto::Wipe(keyBytes);
  return Finish(hr, plaintext, signData);
}

std::uint32_t DecryptOutcomeText(DecryptOutcome outcome) {
  switch (outcome) {
    case DecryptOutcome::kDecrypted:
      return 0;
    case DecryptOutcome::kNoKey:
      return kTextNoKey;
    case DecryptOutcome::kKeyUnreadable:
      return kTextKeyUnreadable;
    case DecryptOutcome::kPadNeedsKeyFile:
      return kTextPadNeedsKeyFile;
    case DecryptOutcome::kPadNeedsPkcs12:
      return kTextPadNeedsPkcs12;
    case DecryptOutcome::kKeyDoesNotMatch:
      return kTextKeyDoesNotMatch;
    case DecryptOutcome::kNotSignData:
      return kTextNotSignData;
  }
  return kTextKeyDoesNotMatch;
}

}  // namespace dokmora
