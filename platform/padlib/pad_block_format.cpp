#include "platform/padlib/pad_block_format.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "platform/crypto/hash.h"
#include "platform/crypto/pkcs12.h"
#include "platform/crypto/secure_bytes.h"
#include "platform/padlib/ulvastro.h"

namespace padlib {

namespace {

constexpr std::uint32_t kKnownItems[] = {
    KV_SIGNDATA_TIMESTAMP, KV_SIGNDATA_SERIAL, KV_SIGNDATA_KEYSOURCE,          KV_SIGNDATA_FIRMWARE,
    KV_SIGNDATA_HASH1,     KV_SIGNDATA_HASH2,  KV_SIGNDATA_KVPAD_DEVICEOPTIONS};

// Reads little-endian numbers from a byte view without ever reading past it.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::size_t remaining() const { return bytes_.size() - position_; }
  std::size_t position() const { return position_; }
  bool U16(std::uint16_t& value) {
    if (remaining() < 2) return false;
    value = static_cast<std::uint16_t>(bytes_[position_] | bytes_[position_ + 1] << 8);
    position_ += 2;
    return true;
  }
  bool U32(std::uint32_t& value) {
    if (remaining() < 4) return false;
    value = static_cast<std::uint32_t>(bytes_[position_]) |
            static_cast<std::uint32_t>(bytes_[position_ + 1]) << 8 |
            static_cast<std::uint32_t>(bytes_[position_ + 2]) << 16 |
            static_cast<std::uint32_t>(bytes_[position_ + 3]) << 24;
    position_ += 4;
    return true;
  }
  bool Bytes(std::size_t count, std::span<const std::uint8_t>& out) {
    if (remaining() < count) return false;
    out = bytes_.subspan(position_, count);
    position_ += count;
    return true;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

bool IsKnownItem(std::uint32_t bit) {
  return std::find(std::begin(kKnownItems), std::end(kKnownItems), bit) != std::end(kKnownItems);
}

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// AES-256-GCM; false when the tag does not match (the block was changed) or the cipher fails.
bool DecryptGcm(const crypto::SecureBytes& key, const PadBlockView& view,
                std::vector<std::uint8_t>& plaintext) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> context(EVP_CIPHER_CTX_new());
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
  plaintext.assign(view.ciphertext.size(), 0);
  int length = 0;
  int finalLength = 0;
  bool ok =
      context && cipher && key.size() == kContentKeySize &&
      EVP_DecryptInit_ex2(context.get(), cipher, nullptr, nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceSize),
                          nullptr) == 1 &&
      EVP_DecryptInit_ex2(context.get(), nullptr, key.data(), view.nonce.data(), nullptr) == 1 &&
      EVP_DecryptUpdate(context.get(), nullptr, &length, view.authenticated.data(),
                        static_cast<int>(view.authenticated.size())) == 1;
  // The ciphertext in pieces, so an int never overflows.
  std::size_t done = 0;
  while (ok && done < view.ciphertext.size()) {
    const std::size_t piece = std::min<std::size_t>(view.ciphertext.size() - done, 1u << 20);
    ok = EVP_DecryptUpdate(context.get(), plaintext.data() + done, &length,
                           view.ciphertext.data() + done, static_cast<int>(piece)) == 1 &&
         static_cast<std::size_t>(length) == piece;
    done += piece;
  }
  ok = ok &&
       EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagSize),
                           const_cast<std::uint8_t*>(view.tag.data())) == 1 &&
       EVP_DecryptFinal_ex(context.get(), plaintext.data() + done, &finalLength) == 1;
  EVP_CIPHER_free(cipher);
  ERR_clear_error();
  if (!ok) {
    // Never hand out plaintext whose tag did not verify.
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    plaintext.clear();
  }
  return ok;
}

}  // namespace

std::optional<PadBlockView> ParsePadBlock(std::span<const std::uint8_t> block) {
  Reader reader(block);
  std::span<const std::uint8_t> magic;
  std::uint16_t version = 0;
  std::uint16_t keyWrap = 0;
  std::uint16_t wrappedKeySize = 0;
  std::uint32_t ciphertextSize = 0;
  PadBlockView view;
  if (!reader.Bytes(kBlockMagic.size(), magic) ||
      !std::equal(magic.begin(), magic.end(), kBlockMagic.begin()) || !reader.U16(version) ||
      version != kBlockVersion || !reader.U16(keyWrap) || keyWrap != kKeyWrapRsaOaepSha256 ||
      !reader.Bytes(kRecipientDigestSize, view.recipient) || !reader.U16(wrappedKeySize) ||
      wrappedKeySize < kMinWrappedKeySize || wrappedKeySize > kMaxWrappedKeySize ||
      !reader.Bytes(wrappedKeySize, view.wrappedKey) || !reader.Bytes(kNonceSize, view.nonce) ||
      !reader.U32(ciphertextSize) || ciphertextSize > kMaxCiphertextSize) {
    return std::nullopt;
  }
  view.authenticated = block.first(reader.position());
  if (reader.remaining() != static_cast<std::size_t>(ciphertextSize) + kTagSize ||
      !reader.Bytes(ciphertextSize, view.ciphertext) || !reader.Bytes(kTagSize, view.tag)) {
    return std::nullopt;
  }
  return view;
}

std::optional<PadRecords> ParsePadRecords(std::span<const std::uint8_t> plaintext) {
  Reader reader(plaintext);
  PadRecords records;
  std::uint32_t signDataSize = 0;
  std::span<const std::uint8_t> signData;
  // Sign data are never empty; a run without them would hand the caller a null buffer.
  if (!reader.U32(signDataSize) || signDataSize == 0 || !reader.Bytes(signDataSize, signData)) {
    return std::nullopt;
  }
  records.signData.assign(signData.begin(), signData.end());
  while (reader.remaining() > 0) {
    std::uint32_t bit = 0;
    std::uint32_t size = 0;
    std::span<const std::uint8_t> value;
    if (!reader.U32(bit) || !IsKnownItem(bit) || (records.carried & bit) != 0 ||
        !reader.U32(size) || size > kMaxItemSize || !reader.Bytes(size, value)) {
      return std::nullopt;
    }
    records.items[bit].assign(value.begin(), value.end());
    records.carried |= bit;
  }
  return records;
}

std::int32_t DecryptPadBlock(std::span<const std::uint8_t> block,
                             std::span<const std::uint8_t> keyFile, std::u16string_view password,
                             PadRecords& records) {
  records = PadRecords{};
  const std::optional<PadBlockView> view = ParsePadBlock(block);
  if (!view) return KV_E_BLOCK_FORMAT;

  crypto::Pkcs12Contents key;
  switch (crypto::ImportPkcs12(keyFile, password, key)) {
    case crypto::Pkcs12Status::kOk:
      break;
    case crypto::Pkcs12Status::kNotPkcs12:
      return KV_E_KEY_FORMAT;
    case crypto::Pkcs12Status::kWrongPasswordOrDamaged:
      return KV_E_KEY_PASSWORD;
    case crypto::Pkcs12Status::kTooCostly:
      return KV_E_KEY_TOO_COSTLY;
    case crypto::Pkcs12Status::kNoPrivateKey:
      return KV_E_NO_PRIVATE_KEY;
  }
  const std::vector<std::uint8_t> recipient = crypto::Digest(CALG_SHA_256, key.certificate);
  if (!std::equal(recipient.begin(), recipient.end(), view->recipient.begin(),
                  view->recipient.end()) ||
      !key.key->IsRsa() || key.key->ModulusBytes() != view->wrappedKey.size()) {
    return KV_E_WRONG_KEY;
  }
  std::optional<crypto::SecureBytes> contentKey = key.key->DecryptOaepSha256(view->wrappedKey);
  if (!contentKey || contentKey->size() != kContentKeySize) {
    if (contentKey) crypto::Wipe(*contentKey);
    return KV_E_DECRYPT;
  }
  std::vector<std::uint8_t> plaintext;
  const bool decrypted = DecryptGcm(*contentKey, *view, plaintext);
  crypto::Wipe(*contentKey);
  if (!decrypted) return KV_E_DECRYPT;
  std::optional<PadRecords> parsed = ParsePadRecords(plaintext);
  if (!parsed) return KV_E_RECORD_FORMAT;
  records = std::move(*parsed);
  return KV_OK;
}

}  // namespace padlib
