#include "verify/document_seal.h"

#include <crypto++/aes.h>
#include <crypto++/asn.h>
#include <crypto++/filters.h>
#include <crypto++/modes.h>
#include <crypto++/sha.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>

#include "platform/deployment/secrets.h"
#include "verify/error_reporting.h"
#include "verify/hex_text.h"
#include "verify/md5_checksum.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

constexpr std::uint8_t kSealTag = 0x1B;
constexpr std::size_t kSealValueSize = 20;
constexpr char kMarker[] = "/ondrevikCrypt (";
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;  // 16
constexpr std::size_t kMd5TextSize = 32;
constexpr std::size_t kSha512TextSize = 128;
// Both forms need these bytes from the marker's start free of zero bytes: the marker, the MD5
// text and the byte after it.
constexpr std::size_t kCheckedPrefix = kMarkerSize + kMd5TextSize + 1;  // 49

// One static buffer per value: each (size, reveal) pair is its own instantiation.
template <std::size_t N, void (*Reveal)(std::uint8_t*)>
const std::uint8_t* Built() {
  static std::array<std::uint8_t, N> buffer{};
  static std::once_flag once;
  std::call_once(once, [] { Reveal(buffer.data()); });
  return buffer.data();
}

void LogException(const CryptoPP::Exception& exception) {
  OutputDebugText(exception.what());
  LogCryptoLibraryException();
}

}  // namespace

const std::uint8_t* BuildSealKey() {
  return Built<deployment::kSealKeySize, deployment::RevealSealKey>();
}
const std::uint8_t* BuildSealIv() {
  return Built<deployment::kSealCounterSize, deployment::RevealSealCounter>();
}
const std::uint8_t* BuildSealPlaceholder32() {
  return Built<deployment::kSealPlaceholderMd5Size, deployment::RevealSealPlaceholderMd5>();
}
const std::uint8_t* BuildSealPlaceholder128() {
  return Built<deployment::kSealPlaceholderSha512Size, deployment::RevealSealPlaceholderSha512>();
}

int DecodeSealContents(const std::uint8_t* bytes, std::size_t length, std::uint8_t out[20]) {
  if (!bytes || length == 0) return -1;
  try {
    CryptoPP::ArraySource source(bytes, length, true);
    CryptoPP::BERGeneralDecoder outer(source, kSealTag);
    std::string value;
    CryptoPP::BERDecodeTextString(outer, value, kSealTag);
    outer.MessageEnd();
    std::memcpy(out, value.data(), std::min(value.size(), kSealValueSize));
    return static_cast<int>(std::min<std::size_t>(value.size(), INT_MAX));
  } catch (const CryptoPP::Exception& exception) {
    LogException(exception);
    return -1;
  }
}

void DecryptSealValue(const std::uint8_t in[20], std::uint8_t out[20]) {
  std::uint8_t plain[kSealValueSize] = {};
  try {
    CryptoPP::CTR_Mode<CryptoPP::AES>::Decryption cipher;
    cipher.SetKeyWithIV(BuildSealKey(), deployment::kSealKeySize, BuildSealIv(),
                        deployment::kSealCounterSize);
    CryptoPP::ArraySource source(in, kSealValueSize, true,
                                 new CryptoPP::StreamTransformationFilter(
                                     cipher, new CryptoPP::ArraySink(plain, kSealValueSize)));
  } catch (const CryptoPP::Exception& exception) {
    LogException(exception);
    std::memset(plain, 0, sizeof plain);
  }
  std::memcpy(out, plain, kSealValueSize);
}

HRESULT VerifySeal(SignatureFieldInfo& record, bool& valid) {
  valid = false;
  if (record.contents.empty()) return E_FAIL;
  const std::vector<std::uint8_t> bytes = HexTextToBytes(record.contents);
  std::uint8_t encrypted[kSealValueSize] = {};
  if (DecodeSealContents(bytes.data(), bytes.size(), encrypted) !=
      static_cast<int>(kSealValueSize)) {
    return E_FAIL;
  }
  std::uint8_t digest[kSealValueSize] = {};
  DecryptSealValue(encrypted, digest);
  const std::u16string sealed = BytesToHexText(digest, kSealValueSize);
  record.documentHash = UpperAscii(record.documentHash);
  if (sealed != record.documentHash) return E_FAIL;
  valid = true;
  return S_OK;
}

std::string Sha512Hex(const std::uint8_t* bytes, std::size_t length) {
  std::uint8_t digest[CryptoPP::SHA512::DIGESTSIZE];
  CryptoPP::SHA512().CalculateDigest(digest, bytes, length);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t byte : digest) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

HRESULT CheckDocumentSeal(std::span<std::uint8_t> document) {
  if (document.empty()) return E_FAIL;
  const auto found =
      std::search(document.begin(), document.end(),
                  std::boyer_moore_horspool_searcher(kMarker, kMarker + kMarkerSize));
  if (found == document.end()) return kSealNoMarker;
  const std::size_t marker = static_cast<std::size_t>(found - document.begin());
  const std::size_t available = document.size() - marker;
  // Never look past the end of the document: a marker near the end fits neither form.
  if (available < kCheckedPrefix) return E_FAIL;
  if (std::find(found, found + kCheckedPrefix, 0) != found + kCheckedPrefix) return E_FAIL;

  std::size_t textSize;
  if (found[kMarkerSize + kMd5TextSize] == ')') {
    textSize = kMd5TextSize;
  } else if (available > kMarkerSize + kSha512TextSize &&
             found[kMarkerSize + kSha512TextSize] == ')') {
    textSize = kSha512TextSize;
  } else {
    return E_FAIL;
  }
  const auto text = found + kMarkerSize;
  const std::string saved(text, text + textSize);
  const std::uint8_t* placeholder =
      textSize == kMd5TextSize ? BuildSealPlaceholder32() : BuildSealPlaceholder128();
  std::copy(placeholder, placeholder + textSize, text);

  const std::string computed = textSize == kMd5TextSize
                                   ? CMD5Checksum::GetMD5(document.data(), document.size())
                                   : Sha512Hex(document.data(), document.size());
  return computed == saved ? S_OK : kSealChecksumDiffers;
}
