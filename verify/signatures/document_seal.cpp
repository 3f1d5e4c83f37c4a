#include "verify/signatures/document_seal.h"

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
#include "verify/signature_field_info.h"
#include "verify/signatures/md5_checksum.h"
#include "verify/text_convert.h"

namespace {

constexpr std::uint8_t kSealTag = 0x1B;
constexpr std::size_t kSealValueSize = 20;
constexpr char kMarker[] = "/ondrevikCrypt (";
constexpr std::size_t kMarkerSize = sizeof kMarker - 1;  // 16
static_assert(kMarkerSize == kRawFileSealMarkerSize);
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

std::int64_t FindRawFileSealMarker(std::span<const std::uint8_t> bytes) {
  const auto found =
      std::search(bytes.begin(), bytes.end(),
                  std::boyer_moore_horspool_searcher(kMarker, kMarker + kMarkerSize));
  return found == bytes.end() ? -1 : static_cast<std::int64_t>(found - bytes.begin());
}

std::int64_t FindHashPadding(std::span<const std::uint8_t> bytes, RawFileSealForm form) {
  if (form == RawFileSealForm::kNone) return -1;
  const bool md5 = form == RawFileSealForm::kMd5;
  const std::size_t block = md5 ? 64 : 128;
  const std::size_t lengthField = md5 ? 8 : 16;
  const std::size_t n = bytes.size();
  // The first byte that is not zero at or after some position; it only moves forward, so the
  // zeros of overlapping candidates are looked at once.
  std::size_t nonZero = 0;
  for (std::size_t p = 0; p < n; ++p) {
    // The next 0x80, found by the C library's scan, which is many bytes a step.
    const void* next = std::memchr(bytes.data() + p, 0x80, n - p);
    if (!next) break;
    p = static_cast<std::size_t>(static_cast<const std::uint8_t*>(next) - bytes.data());
    // The padding of a p-byte message ends at the first block boundary that leaves room for
    // 0x80 and the length field; later candidates end no earlier.
    const std::size_t end = (p + 1 + lengthField + block - 1) / block * block;
    if (end > n) break;
    const std::size_t field = end - lengthField;
    nonZero = std::max(nonZero, p + 1);
    while (nonZero < field && bytes[nonZero] == 0) ++nonZero;
    if (nonZero < field) continue;
    // The length in bits: 64-bit little-endian (MD5) or 128-bit big-endian (SHA-512), whose
    // high 64 bits are zero for any length a buffer can have.
    const std::uint64_t bits = static_cast<std::uint64_t>(p) * 8;
    bool matches = true;
    for (std::size_t i = 0; i < lengthField && matches; ++i) {
      std::uint8_t expected;
      if (md5) {
        expected = static_cast<std::uint8_t>(bits >> (8 * i));
      } else {
        const std::size_t fromEnd = lengthField - 1 - i;
        expected = fromEnd < 8 ? static_cast<std::uint8_t>(bits >> (8 * fromEnd)) : 0;
      }
      matches = bytes[field + i] == expected;
    }
    if (matches) return static_cast<std::int64_t>(p);
  }
  return -1;
}

RawFileSealCheck CheckRawFileSeal(std::span<std::uint8_t> document) {
  RawFileSealCheck check;
  if (document.empty()) return check;
  const std::int64_t at = FindRawFileSealMarker(document);
  if (at < 0) {
    check.result = kSealNoMarker;
    return check;
  }
  const std::size_t marker = static_cast<std::size_t>(at);
  const auto found = document.begin() + at;
  const std::size_t available = document.size() - marker;
  // Never look past the end of the document: a marker near the end fits neither form.
  if (available < kCheckedPrefix) return check;
  if (std::find(found, found + kCheckedPrefix, 0) != found + kCheckedPrefix) return check;

  std::size_t textSize;
  if (found[kMarkerSize + kMd5TextSize] == ')') {
    textSize = kMd5TextSize;
    check.form = RawFileSealForm::kMd5;
  } else if (available > kMarkerSize + kSha512TextSize &&
             found[kMarkerSize + kSha512TextSize] == ')') {
    textSize = kSha512TextSize;
    check.form = RawFileSealForm::kSha512;
  } else {
    return check;
  }
  const auto text = found + kMarkerSize;
  const std::string saved(text, text + textSize);
  const std::uint8_t* placeholder =
      textSize == kMd5TextSize ? BuildSealPlaceholder32() : BuildSealPlaceholder128();
  std::copy(placeholder, placeholder + textSize, text);

  const std::string computed = textSize == kMd5TextSize
                                   ? CMD5Checksum::GetMD5(document.data(), document.size())
                                   : Sha512Hex(document.data(), document.size());
  if (computed != saved) {
    check.result = kSealChecksumDiffers;
    return check;
  }
  // A matching checksum over bytes that carry the hash's own padding: someone who knew the
  // digest of the sealed file and its length went on hashing after it.
  check.extendedAt = FindHashPadding(document, check.form);
  check.result = check.extendedAt >= 0 ? kSealExtended : S_OK;
  return check;
}

HRESULT CheckDocumentSeal(std::span<std::uint8_t> document) {
  return CheckRawFileSeal(document).result;
}
