#include "verify/keys/bio_decryption.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>

#include "platform/crypto/pkcs12.h"
#include "platform/crypto/secure_bytes.h"
#include "platform/deployment/secrets.h"
#include "signdata/blowfish_cipher.h"
#include "verify/error_reporting.h"
#include "verify/signature_field_info.h"

namespace {

constexpr std::size_t kMaxPkcs8ModulusBytes = 512;  // 4096 bits

// FolvaneBioData layout.
constexpr std::size_t kFolvaneHeaderSize = 28;
constexpr std::size_t kFolvaneRsaHexSize = 256;
constexpr std::size_t kFolvanePlaceholderSize = 70;
constexpr std::size_t kFolvanePlaintextFrom = 16;  // plaintext bytes 16 to 85 fill the placeholder

bool EqualsNoCaseAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i];
    char16_t y = b[i];
    if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
    if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The filter's hex digits are read without checking: above '9' a character counts as its code
// minus 87 ('a' to 'f' give 10 to 15), anything else as its code minus 48.
int FolvaneDigit(std::uint8_t c) {
  return c > '9' ? c - 87 : c - 48;
}

template <std::size_t N>
class ScopedKey {
 public:
  std::array<std::uint8_t, N> bytes{};
  ~ScopedKey() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// A Blowfish cipher whose key schedule (derived from a secret key) is wiped when it goes. The
// cipher holds its tables by value, so overwriting its bytes leaves nothing behind.
static_assert(std::is_trivially_destructible_v<CBlowfishCipher>);
class ScopedCipher {
 public:
  ScopedCipher() = default;
  ~ScopedCipher() { OPENSSL_cleanse(static_cast<void*>(&cipher_), sizeof cipher_); }
  ScopedCipher(const ScopedCipher&) = delete;
  ScopedCipher& operator=(const ScopedCipher&) = delete;
  CBlowfishCipher& get() { return cipher_; }

 private:
  CBlowfishCipher cipher_;
};

// Crypto++'s block-by-block decryption with a PKCS #8 key (throws Crypto++ exceptions); with
// `readings`, a block this key has read before is not deciphered again.
template <typename Decryptor>
HRESULT DecryptBlocks(std::span<const std::uint8_t> pkcs8Key, std::span<const std::uint8_t> blocks,
                      std::vector<std::uint8_t>& out, crypto::BlockReadings* readings) {
  CryptoPP::ArraySource keySource(pkcs8Key.data(), pkcs8Key.size(), true);
  Decryptor decryptor(keySource);
  // A seeded pool: the blinding of the private-key operation needs unpredictable numbers.
  CryptoPP::AutoSeededRandomPool random;
  // The numbers of a key file are outside input: a key whose parts do not fit together is
  // refused before it is used.
  if (!decryptor.AccessKey().Validate(random, 1)) return E_FAIL;
  const std::size_t k = decryptor.AccessKey().GetModulus().ByteCount();
  if (k == 0 || k % 8 != 0 || k > kMaxPkcs8ModulusBytes || blocks.empty() ||
      blocks.size() % k != 0) {
    return E_FAIL;
  }
  constexpr auto padding = std::is_same_v<Decryptor, CryptoPP::RSAES_OAEP_SHA_Decryptor>
                               ? crypto::BlockReadings::Padding::kOaepSha1
                               : crypto::BlockReadings::Padding::kPkcs1V15;
  if (readings) {
    std::vector<std::uint8_t> modulus(k);
    decryptor.AccessKey().GetModulus().Encode(modulus.data(), modulus.size());
    readings->UseKey(modulus);
  }
  std::vector<std::uint8_t> plaintext;
  std::vector<std::uint8_t> block(std::max(decryptor.MaxPlaintextLength(k), k));
  const std::size_t room = decryptor.MaxPlaintextLength(k);
  for (std::size_t at = 0; at < blocks.size(); at += k) {
    const auto cipher = blocks.subspan(at, k);
    const auto decipher = [&](std::uint8_t* to, std::size_t) -> std::optional<std::size_t> {
      const CryptoPP::DecodingResult result = decryptor.Decrypt(random, cipher.data(), k, to);
      if (!result.isValidCoding || result.messageLength > room) return std::nullopt;
      return result.messageLength;
    };
    const std::optional<std::size_t> length =
        readings ? readings->Read(padding, cipher, block.data(), block.size(), decipher)
                 : decipher(block.data(), block.size());
    if (!length) {
      crypto::Wipe(plaintext);
      crypto::Wipe(block);
      return E_FAIL;
    }
    plaintext.insert(plaintext.end(), block.begin(),
                     block.begin() + static_cast<std::ptrdiff_t>(*length));
  }
  crypto::Wipe(block);
  out = std::move(plaintext);
  return S_OK;
}

HRESULT DecryptFolvaneBioData(std::span<const std::uint8_t> keyBytes,
                              std::span<const std::uint8_t> encrypted,
                              std::vector<std::uint8_t>& out) {
  const std::size_t n = encrypted.size();
  if (n < kMinFolvaneBioDataSize) return E_FAIL;
  // The text after the header; the placeholder is replaced in this copy.
  std::vector<std::uint8_t> text(encrypted.begin() + kFolvaneHeaderSize, encrypted.end());
  std::vector<std::uint8_t> plaintext;
  if (RsaDecryptWithPkcs8Key(plaintext, std::span(text).first(kFolvaneRsaHexSize), keyBytes, true,
                             true) < 0) {
    return E_FAIL;
  }
  if (plaintext.size() < kFolvanePlaintextFrom + kFolvanePlaceholderSize) {
    crypto::Wipe(plaintext);
    return E_FAIL;
  }
  std::copy_n(plaintext.begin() + kFolvanePlaintextFrom, kFolvanePlaceholderSize,
              text.begin() + kFolvaneRsaHexSize);
  crypto::Wipe(plaintext);

  const std::span<const std::uint8_t> hex = std::span(text).subspan(kFolvaneRsaHexSize);
  const std::size_t count = hex.size() / 2;  // (n - 284) / 2
  std::vector<std::uint8_t> ciphered(count);
  for (std::size_t i = 0; i < count; ++i) {
    ciphered[i] =
        static_cast<std::uint8_t>(16 * FolvaneDigit(hex[2 * i]) + FolvaneDigit(hex[2 * i + 1]));
  }
  ScopedKey<deployment::kFilterBlowfishKeySize> key;
  deployment::RevealFilterBlowfishKey(key.bytes.data());
  ScopedCipher cipher;
  if (!cipher.get().Initialize(key.bytes)) return E_FAIL;
  std::vector<std::uint8_t> deciphered = cipher.get().Decode(ciphered);
  deciphered.resize(count);
  out = std::move(deciphered);
  return S_OK;
}

}  // namespace

bool IsStandardMethod(std::u16string_view xmlInfo) {
  static constexpr std::u16string_view kMarker = u"<METHOD_INFO>Standard</METHOD_INFO>";
  const std::size_t at = xmlInfo.find(kMarker);
  return at != std::u16string_view::npos && at > 0;
}

bool IsFolvaneBioData(const SignatureFieldInfo& record) {
  return EqualsNoCaseAscii(record.filter, u"ondrevik.folvane") && record.sigVersion.empty();
}

HRESULT RsaDecryptWithPkcs8Key(std::vector<std::uint8_t>& out,
                               std::span<const std::uint8_t> ciphertext,
                               std::span<const std::uint8_t> pkcs8Key, bool ciphertextIsHex,
                               bool useOaep, crypto::BlockReadings* readings) {
  out.clear();
  if (ciphertext.empty() || pkcs8Key.empty()) return E_FAIL;
  try {
    std::string decoded;
    std::span<const std::uint8_t> blocks = ciphertext;
    if (ciphertextIsHex) {
      CryptoPP::StringSource(ciphertext.data(), ciphertext.size(), true,
                             new CryptoPP::HexDecoder(new CryptoPP::StringSink(decoded)));
      blocks = std::span(reinterpret_cast<const std::uint8_t*>(decoded.data()), decoded.size());
    }
    const HRESULT result =
        useOaep
            ? DecryptBlocks<CryptoPP::RSAES_OAEP_SHA_Decryptor>(pkcs8Key, blocks, out, readings)
            : DecryptBlocks<CryptoPP::RSAES_PKCS1v15_Decryptor>(pkcs8Key, blocks, out, readings);
    OPENSSL_cleanse(decoded.data(), decoded.size());
    return result;
  } catch (const CryptoPP::Exception& e) {
    OutputDebugText(e.what());
    out.clear();
    return E_FAIL;
  }
}

HRESULT RsaDecryptWithPkcs12(std::span<const std::uint8_t> data,
                             std::span<const std::uint8_t> pkcs12, std::u16string_view password,
                             std::vector<std::uint8_t>& out, crypto::BlockReadings* readings) {
  out.clear();
  if (pkcs12.size() < 32 || !crypto::IsPfxBlob(pkcs12)) return E_FAIL;
  crypto::Pkcs12Contents contents;
  if (crypto::ImportPkcs12(pkcs12, password, contents) != crypto::Pkcs12Status::kOk) {
    return E_FAIL;
  }
  crypto::BlockDecryption decryption = contents.key->DecryptBlocksV15ThenOaep(data, readings);
  if (!decryption.ok) return E_FAIL;
  out = std::move(decryption.plaintext);
  return S_OK;
}

HRESULT RsaDecryptWithStoreCertificate(const crypto::StoreCertificate& certificate,
                                       std::span<const std::uint8_t> data,
                                       std::vector<std::uint8_t>& out,
                                       crypto::BlockReadings* readings) {
  out.clear();
  std::optional<crypto::PrivateKey> key;
  switch (crypto::LoadStorePrivateKey(certificate, key)) {
    case crypto::StoreKeyStatus::kOk:
      break;
    case crypto::StoreKeyStatus::kNoPrivateKey:
      return kStoreCertificateHasNoKey;
    case crypto::StoreKeyStatus::kUnreadable:
      return kStoreKeyUnreadable;
  }
  crypto::BlockDecryption decryption = key->DecryptBlocksV15ThenOaep(data, readings);
  if (!decryption.ok) return E_FAIL;
  out = std::move(decryption.plaintext);
  return S_OK;
}

HRESULT DecryptBioDataWithStoreCertificate(const crypto::StoreCertificate& certificate,
                                           std::span<const std::uint8_t> encrypted,
                                           std::vector<std::uint8_t>& out,
                                           crypto::BlockReadings* readings) {
  if (certificate.der.empty() || encrypted.empty()) {
    out.clear();
    return E_FAIL;
  }
  std::vector<std::uint8_t> plaintext;
  const HRESULT result =
      RsaDecryptWithStoreCertificate(certificate, encrypted, plaintext, readings);
  if (result >= 0 && !plaintext.empty()) out = std::move(plaintext);
  return result;
}

HRESULT DecryptBioDataWithKeyFile(const SignatureFieldInfo& record,
                                  std::span<const std::uint8_t> keyBytes,
                                  std::span<const std::uint8_t> encrypted,
                                  std::vector<std::uint8_t>& out, std::u16string_view password,
                                  crypto::BlockReadings* readings) {
  if (encrypted.empty() || keyBytes.empty()) {
    out.clear();
    return E_FAIL;
  }
  if (record.keyIsPkcs12) {
    std::vector<std::uint8_t> plaintext;
    const HRESULT result = RsaDecryptWithPkcs12(encrypted, keyBytes, password, plaintext, readings);
    out.clear();
    if (result >= 0 && !plaintext.empty()) out = std::move(plaintext);
    return result;
  }
  if (IsFolvaneBioData(record)) {
    out.clear();
    return DecryptFolvaneBioData(keyBytes, encrypted, out);
  }
  return RsaDecryptWithPkcs8Key(out, encrypted, keyBytes, false, false, readings);
}

HRESULT BlowfishDecryptBioData(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
  out.clear();
  if (data.empty()) return E_FAIL;
  ScopedKey<deployment::kStandardMethodKeySize> key;
  deployment::RevealStandardMethodKey(key.bytes.data());
  ScopedCipher cipher;
  if (!cipher.get().Initialize(key.bytes)) return E_FAIL;
  out = cipher.get().Decode(data);
  return S_OK;
}
