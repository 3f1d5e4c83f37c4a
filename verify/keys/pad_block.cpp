/*
 * Decrypts biometric blocks and spreads what comes out over the field record and the output
 * vectors. Both entry points clear the old outputs, check or parse their input, let RunPadLibrary
 * do the decryption and the item queries, and end in FinishRun, which reports, settles the result
 * and shuts the library session. A Run object carries the outcome between these steps. The
 * exception is a raw block of version 10, which is decrypted with the PKCS #12 key alone and
 * bypasses all of this. The thread's last-error code is shared state: if it is non-zero at the
 * end, the run fails.
 */
#include "verify/keys/pad_block.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <new>
#include <string>

#include "platform/padlib/pad_library_binding.h"
#include "platform/padlib/ulvastro.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "verify/error_reporting.h"
#include "verify/hex_text.h"
#include "verify/keys/bio_decryption.h"
#include "verify/keys/sd2_block_text.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

constexpr std::uint32_t kErrorModNotFound = 126;  // the pad library cannot be loaded
constexpr std::uint32_t kErrorInvalidData = 13;   // a Base64 value does not decode
constexpr std::uint32_t kAllOptions = KV_SIGNDATA_ALL_ITEMS;
// Sign data beyond this are no sign data; a library that claims more is not believed.
constexpr std::uint32_t kMaxSignDataSize = 256u << 20;

// First of three consecutive ids: TakeItem adds the key source (0 to 2) to it, so 2065 to 2067
// must stay together and in order.
constexpr std::uint32_t kStringKeySourceInPad = 2065;
constexpr std::uint32_t kStringKeySourceUnknown = 2068;
constexpr std::uint32_t kStringTimestamp = 2081;
constexpr std::uint32_t kStringLanguage = 2082;
constexpr std::uint32_t kStringSha1 = 2084;
constexpr std::uint32_t kStringSha256 = 2085;
constexpr std::uint32_t kStringSha512 = 2086;
constexpr std::uint32_t kStringUnknown = 2088;
constexpr std::uint32_t kStringSerialError = 2057;
constexpr std::uint32_t kStringFirmwareError = 2058;
constexpr std::uint32_t kStringKeySourceError = 2059;
constexpr std::uint32_t kStringDeviceOptionsError = 2060;

std::u16string Text(std::uint32_t id) {
  return Utf8ToUtf16(LoadString(id));
}

// Assembles the number byte by byte, so the host's byte order and the alignment of `p` do not
// matter. Bytes 39 30 00 00 (hex) give 0x3039, that is 12345. Four readable bytes are required;
// TakeItem checks the item's length first.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The password as the library takes it: UTF-16 with a terminating zero; wiped when done.
class LibraryPassword {
 public:
  // Copied because a string view need not end in a zero, which the library's pointer argument
  // relies on.
  explicit LibraryPassword(std::u16string_view password) : text_(password) {}
  ~LibraryPassword() { OPENSSL_cleanse(text_.data(), text_.size() * sizeof(char16_t)); }
  LibraryPassword(const LibraryPassword&) = delete;
  LibraryPassword& operator=(const LibraryPassword&) = delete;
  // Valid only as long as this object lives, so the object must outlast the calls that take the
  // pointer.
  const KvWideChar* get() const { return text_.c_str(); }

 private:
  std::u16string text_;
};

// What a run has come to, for its exit.
struct Run {
  // A view, not a copy: it must refer to text that outlives the run, as the two function-name
  // constants do.
  std::string_view function;
  std::string apiText;  // the failing call, for the pad-library report
  HRESULT result = S_OK;
  bool reported = false;  // the failure has had its report already
};

// The outputs of a previous run must never be read as this run's.
void ClearRunOutputs(SignatureFieldInfo& record, std::vector<std::uint8_t>& signData,
                     std::vector<std::uint8_t>& hash1, std::vector<std::uint8_t>& hash2) {
  signData.clear();
  hash1.clear();
  hash2.clear();
  // Only what the pad's items fill is emptied here. Scheme, security mode, content length and pad
  // certificate come from the SD2Block tags, so RSADecryptSD2BlockInternal resets those itself.
  record.timestamp.clear();
  record.serial.clear();
  record.firmware.clear();
  record.hash1Stored.clear();
  record.hash1Algorithm.clear();
  record.hash2.clear();
  record.keySource.clear();
  record.deviceOptions = 0;
}

struct ItemQuery {
  std::uint32_t bit;
  std::string_view apiText;
};

// The order counts: a wrong item length ends the queries, so the items further down then stay
// empty.
constexpr ItemQuery kItemQueries[] = {
    {KV_SIGNDATA_TIMESTAMP, "_KvRSADecryptSignData_ (TIMESTAMP)"},
    {KV_SIGNDATA_SERIAL, "_KvRSADecryptSignData_ (SERIAL)"},
    {KV_SIGNDATA_FIRMWARE, "_KvRSADecryptSignData_ (FIRMWARE)"},
    {KV_SIGNDATA_HASH1, "_KvRSADecryptSignData_ (HASH1)"},
    {KV_SIGNDATA_HASH2, "_KvRSADecryptSignData_ (HASH2)"},
    {KV_SIGNDATA_KEYSOURCE, "_KvRSADecryptSignData_ (KEYSOURCE)"},
    {KV_SIGNDATA_KVPAD_DEVICEOPTIONS, "_KvRSADecryptSignData_ (KVPAD_DEVICEOPTIONS)"},
};

// Stores one item's answer in the record and the outputs. Returns the string id of the cause
// when the item has a wrong length (0 when it is fine).
std::uint32_t TakeItem(SignatureFieldInfo& record, std::uint32_t bit,
                       std::span<const std::uint8_t> value, std::vector<std::uint8_t>& hash1,
                       std::vector<std::uint8_t>& hash2, bool& malformed) {
  // Bad items fail in two ways. A short time stamp sets `malformed` and returns 0, so the caller
  // goes on to the next item; a wrong length of a fixed-size item returns a string id, and the
  // caller stops.
  switch (bit) {
    case KV_SIGNDATA_TIMESTAMP: {
      if (value.size() < 8) {
        // Fewer than the eight bytes of a time stamp: nothing to convert.
        record.timestamp = Text(kStringUnknown);
        malformed = true;
        return 0;
      }
      std::uint64_t raw = 0;
      // Reads the eight bytes from the highest down, so the first byte ends up lowest; bytes
      // beyond the eighth are ignored. 80 51 01 followed by five zero bytes (hex) gives 86400, the
      // start of 1970-01-02.
      for (int i = 7; i >= 0; --i) raw = raw << 8 | value[static_cast<std::size_t>(i)];
      record.timestamp = FormatPadTimestamp(static_cast<std::int64_t>(raw));
      return 0;
    }
    case KV_SIGNDATA_SERIAL:
      if (value.size() != 4) return kStringSerialError;
      record.serial = Utf8ToUtf16(FormatText("%u", {LittleEndian32(value.data())}));
      return 0;
    case KV_SIGNDATA_FIRMWARE:
      if (value.size() != 8) return kStringFirmwareError;
      // Two signed 32-bit numbers joined by a dot: 02 00 00 00 05 00 00 00 becomes "2.5".
      record.firmware = Utf8ToUtf16(
          FormatText("%d.%d", {static_cast<std::int32_t>(LittleEndian32(value.data())),
                               static_cast<std::int32_t>(LittleEndian32(value.data() + 4))}));
      return 0;
    case KV_SIGNDATA_HASH1:
      hash1.assign(value.begin(), value.end());
      record.hash1Stored = BytesToHexText(hash1);
      // The algorithm is inferred from the length alone, by the same rule as Hash1Algorithm; the
      // two must agree, since the document is hashed anew with the algorithm found there.
      record.hash1Algorithm = Text(value.size() == 32   ? kStringSha256
                                   : value.size() == 64 ? kStringSha512
                                                        : kStringSha1);
      return 0;
    case KV_SIGNDATA_HASH2:
      hash2.assign(value.begin(), value.end());
      record.hash2 = BytesToHexText(hash2);
      return 0;
    case KV_SIGNDATA_KEYSOURCE: {
      if (value.size() != 4) return kStringKeySourceError;
      const std::uint32_t source = LittleEndian32(value.data());
      // Sources 0 to 2 have their own strings, so 1 loads 2066; a higher value is put as a number
      // into the text of string 2068.
      record.keySource = source <= 2 ? Text(kStringKeySourceInPad + source)
                                     : Utf8ToUtf16(FormatText(LoadString(kStringKeySourceUnknown),
                                                              {static_cast<std::int32_t>(source)}));
      return 0;
    }
    case KV_SIGNDATA_KVPAD_DEVICEOPTIONS:
      if (value.size() != 4) return kStringDeviceOptionsError;
      record.deviceOptions = LittleEndian32(value.data());
      return 0;
    default:
      return 0;
  }
}

// The pad library's run over the encrypted bytes: size query, decryption, item queries.
void RunPadLibrary(SignatureFieldInfo& record, Run& run, const padlib::PadLibraryFunctions* library,
                   std::span<const std::uint8_t> encrypted, std::span<const std::uint8_t> keyBytes,
                   std::u16string_view password, std::vector<std::uint8_t>& signData,
                   std::vector<std::uint8_t>& hash1, std::vector<std::uint8_t>& hash2) {
  // Set before each stage, so that whatever fails next is reported under the right call.
  run.apiText = "_KvRSADecryptSignData_ (All options, for nDecryptedSize)";
  // Tested here and not at the start of the entry points, so the tags of an SD2Block still reach
  // the record when no library is loaded.
  if (library == nullptr) {
    SetLastError(kErrorModNotFound);
    run.result = E_FAIL;
    return;
  }
  // The library takes 32-bit lengths; without this check the casts below would cut a longer size
  // down silently.
  if (encrypted.size() > UINT32_MAX || keyBytes.size() > UINT32_MAX) {
    SetLastError(ERROR_INVALID_PARAMETER);
    run.result = E_FAIL;
    return;
  }
  // Local to this function, so the copy is wiped on every way out, early returns included.
  const LibraryPassword libraryPassword(password);
  const auto encryptedLength = static_cast<std::uint32_t>(encrypted.size());
  const auto keyLength = static_cast<std::uint32_t>(keyBytes.size());
  std::uint32_t size = 0;
  // Both input and output: the second call gets the word as the size query left it, and the item
  // queries test its bits.
  std::uint32_t options = kAllOptions;
  std::int32_t status =
      library->KvRSADecryptSignData(nullptr, &size, encrypted.data(), encryptedLength,
                                    keyBytes.data(), keyLength, libraryPassword.get(), &options);
  // Only negative values are failures; a positive status goes on, and run.result stays S_OK.
  if (status < 0) {
    run.result = status;
    return;
  }
  // Checked before the allocation, because the size is the library's claim. The limit is 268435456
  // bytes, and exactly that many are still accepted.
  if (size > kMaxSignDataSize) {
    SetLastError(ERROR_OUTOFMEMORY);
    run.result = E_FAIL;
    return;
  }
  std::vector<std::uint8_t> buffer;
  try {
    buffer.resize(size);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_OUTOFMEMORY);
    run.result = E_FAIL;
    return;
  }
  run.apiText = "_KvRSADecryptSignData_ (All options)";
  // A separate variable, because the call overwrites it with the length it reports, while `size`
  // stays the capacity.
  std::uint32_t length = size;
  status =
      library->KvRSADecryptSignData(buffer.data(), &length, encrypted.data(), encryptedLength,
                                    keyBytes.data(), keyLength, libraryPassword.get(), &options);
  if (status < 0) {
    run.result = status;
    return;
  }
  // The reported length is capped at the buffer's size, so that a larger claim cannot make the
  // copy run past its end.
  signData.assign(buffer.begin(), buffer.begin() + std::min<std::size_t>(length, buffer.size()));

  // Item queries: each runs when its bit is set in the option word as the last call left it.
  std::int32_t firstFailure = 0;
  for (const ItemQuery& query : kItemQueries) {
    if ((options & query.bit) == 0) continue;
    // Zeroed before each query so that bytes of the sign data or of the previous item cannot pass
    // for this item's value.
    std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
    // Capacity on the way in, item length on the way out; the buffer sized for the sign data is
    // reused.
    std::uint32_t itemSize = static_cast<std::uint32_t>(buffer.size());
    std::uint32_t word = query.bit;
    // No block, key or password is passed: the query draws on the decryption just made, so it must
    // come after that call and before KvControlExit.
    status = library->KvRSADecryptSignData(buffer.data(), &itemSize, nullptr, 0, nullptr, 0,
                                           nullptr, &word);
    // Taken over before the status is looked at, so the word of a failed query also decides which
    // of the remaining items are asked for.
    options = word;
    if (status < 0) {
      ReportPadLibraryError(record, run.function, query.apiText, status,
                            library->KvControlGetErrorString);
      // One failed item does not stop the others; the first failure is kept as the result of the
      // whole run.
      if (firstFailure == 0) firstFailure = status;
      continue;
    }
    const std::span<const std::uint8_t> value(buffer.data(),
                                              std::min<std::size_t>(itemSize, buffer.size()));
    bool malformed = false;
    const std::uint32_t cause = TakeItem(record, query.bit, value, hash1, hash2, malformed);
    if (malformed) {
      ReportPadLibraryError(record, run.function, query.apiText, KV_E_RECORD_FORMAT,
                            library->KvControlGetErrorString);
      if (firstFailure == 0) firstFailure = KV_E_RECORD_FORMAT;
    }
    if (cause != 0) {
      // A wrong length ends the queries; the sign data stay, but the run has failed.
      ReportPadLibraryErrorById(record, run.function, query.apiText, cause);
      // Takes precedence over an earlier firstFailure, since the return skips the assignment after
      // the loop.
      run.result = KV_E_RECORD_FORMAT;
      run.reported = true;
      return;
    }
  }
  if (firstFailure != 0) {
    run.result = firstFailure;
    // Each failed item has had its own report, so FinishRun must not add one for the run as a
    // whole.
    run.reported = true;
  }
}

// Every run that fetched the library must end here exactly once. The error text comes from the
// library, so the report has to precede KvControlExit.
void FinishRun(SignatureFieldInfo& record, Run& run, const padlib::PadLibraryFunctions* library) {
  if (run.result < 0 && !run.reported) {
    ReportPadLibraryError(record, run.function, run.apiText, run.result,
                          library ? library->KvControlGetErrorString : nullptr);
  }
  // A pending code overrides the library's status. A signature that fails to decode, for example,
  // sets code 13 and lets decryption go on, yet the run ends in E_FAIL if that code is still set
  // here.
  if (GetLastError() != 0) {
    ReportCryptoError(record, run.function, "UNKNOWN");
    run.result = E_FAIL;
  }
  if (library) library->KvControlExit();
}

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  // Moves day zero to 0000-03-01. With years starting in March the leap day is the last day of a
  // year, so month lengths need no leap-year case. Day 0 (1970-01-01) becomes 719468.
  days += 719468;
  // An era is 400 years, or 146097 days; the adjustment makes the division round down for negative
  // days too. 719468 gives era 4 and day of era 135080.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<std::uint32_t>(days - era * 146097);
  // Takes out the leap days before dividing by 365: (135080 - 92 + 3 - 0) / 365 is 369, and the
  // day of the year below comes to 306.
  const std::uint32_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::uint32_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0, and 153 is the number of days in five months from March on. Day
  // 306 gives month 10, which is January, and day 1.
  const std::uint32_t mp = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, hence the added 1: 369 + 1600 + 1
  // = 1970.
  year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::u16string FormatPadTimestamp(std::int64_t seconds) {
  // The platform's 64-bit UTC conversion covers 1970 to the end of the year 3000.
  constexpr std::int64_t kLast = 32535215999;
  // Must precede the arithmetic: it keeps the remainder below non-negative and the year small
  // enough for an int.
  if (seconds < 0 || seconds > kLast) return Text(kStringUnknown);
  std::int64_t year = 0;
  int month = 0;
  int day = 0;
  // 90061 seconds, for example, are day 1 with 3661 seconds left: 1970-01-02, 01:01:01.
  CivilFromDays(seconds / 86400, year, month, day);
  const auto secondOfDay = static_cast<int>(seconds % 86400);
  const int hour = secondOfDay / 3600;
  const int minute = secondOfDay / 60 % 60;
  const int second = secondOfDay % 60;
  const std::string format = LoadString(kStringTimestamp);
  const auto y = static_cast<int>(year);
  // The order of the arguments must fit the loaded format string: day first for German, year first
  // for any other language.
  const std::string text = LoadString(kStringLanguage) == "LANG_GERMAN_SUBLANG_GERMAN"
                               ? FormatText(format, {day, month, y, hour, minute, second})
                               : FormatText(format, {y, month, day, hour, minute, second});
  return Utf8ToUtf16(text);
}

HRESULT RSADecryptSD2BlockInternal(
    SignatureFieldInfo& record, std::span<const std::uint8_t> sd2Block,
    std::span<const std::uint8_t> keyBytes, std::u16string_view password,
    std::vector<std::uint8_t>& signData, std::vector<std::uint8_t>& rsaSignature,
    std::vector<std::uint8_t>& hash1, std::vector<std::uint8_t>& hash2) {
  const padlib::PadLibraryFunctions* library = padlib::ActivePadLibrary();
  Run run{kSd2BlockFunction, {}, S_OK, false};
  // Cleared ahead of the argument check, so a refused call leaves no results of an earlier block
  // behind.
  ClearRunOutputs(record, signData, hash1, hash2);
  rsaSignature.clear();

  // Every early exit goes through here, so that the failure is reported and KvControlExit still
  // runs.
  auto fail = [&](std::uint32_t lastError) {
    SetLastError(lastError);
    run.apiText.clear();
    run.result = E_FAIL;
    FinishRun(record, run, library);
    return run.result;
  };

  if (sd2Block.empty() || keyBytes.empty()) return fail(ERROR_INVALID_PARAMETER);

  // Set before parsing, so a block with broken tags still counts as present.
  record.present = true;
  const std::string_view text = Sd2BlockText(sd2Block);
  record.rsaScheme.clear();
  record.securityMode.clear();
  record.rsaSignatureHex.clear();

  // `opened` without `closed` means a cut-off element. Below, a missing optional element is
  // accepted, while a cut-off one ends the run.
  const Sd2Element signature = FindSd2Element(text, "RSASignature");
  const Sd2Element hashType = FindSd2Element(text, "HashType");
  if (signature.opened) {
    if (!signature.closed) return fail(ERROR_NOT_FOUND);
    if (std::optional<std::vector<std::uint8_t>> bytes = DecodeSd2Base64(signature.value)) {
      rsaSignature = std::move(*bytes);
      record.rsaSignatureHex = BytesToHexText(rsaSignature);
    } else {
      // Undecodable text does not end the run: rsaSignature stays empty and the biometric data are
      // still decrypted.
      SetLastError(kErrorInvalidData);
      ReportCryptoError(
          record, run.function,
          FormatText("_CryptStringToBinary_ for <RSASignature>x</RSASignature>, x.length=%d",
                     {static_cast<int>(signature.value.size())}));
    }
    const Sd2Element scheme = FindSd2Element(text, "RSAScheme");
    // Once a signature element is there, its scheme and hash type are mandatory, because the
    // signature cannot be checked without them.
    if (!scheme.closed || !hashType.closed) return fail(ERROR_NOT_FOUND);
    record.rsaScheme = AnsiToUtf16(scheme.value);
    // Stored in capitals because the PSS branch in pad_signature.cpp compares the mode without
    // folding its case.
    record.securityMode = UpperAscii(AnsiToUtf16(hashType.value));
  } else {
    record.rsaScheme = Text(kStringUnknown);
    record.securityMode = Text(kStringUnknown);
    if (hashType.closed) record.securityMode = UpperAscii(AnsiToUtf16(hashType.value));
  }

  const Sd2Element contentLength = FindSd2Element(text, "contentLength");
  if (!contentLength.opened) {
    record.contentLengthText.clear();
    // Reset explicitly, so that the length from an earlier block cannot decide how much of the
    // document gets hashed.
    record.contentLength = 0;
  } else if (!contentLength.closed) {
    return fail(ERROR_NOT_FOUND);
  } else {
    record.contentLengthText = AnsiToUtf16(contentLength.value);
    record.contentLength = ParseCUnsigned32(contentLength.value);
  }

  const Sd2Element padSigningCert = FindSd2Element(text, "padSigningCert");
  if (!padSigningCert.opened) {
    // An empty field makes VerifyPadSignature fall back on the signer's certificate.
    record.padSigningCert.clear();
  } else if (!padSigningCert.closed) {
    return fail(ERROR_NOT_FOUND);
  } else {
    record.padSigningCert = AnsiToUtf16(padSigningCert.value);
  }

  const Sd2Element biometric = FindSd2Element(text, "biometric");
  // The one element no block may lack; at this point the fields parsed above are already in the
  // record.
  if (!biometric.closed) return fail(ERROR_NOT_FOUND);
  std::vector<std::uint8_t> encrypted;
  if (std::optional<std::vector<std::uint8_t>> bytes = DecodeSd2Base64(biometric.value)) {
    encrypted = std::move(*bytes);
  } else {
    SetLastError(kErrorInvalidData);
    ReportCryptoError(record, run.function,
                      FormatText("_CryptStringToBinary_ for <biometric>x</biometric>, x.length=%d",
                                 {static_cast<int>(biometric.value.size())}));
  }

  RunPadLibrary(record, run, library, encrypted, keyBytes, password, signData, hash1, hash2);
  FinishRun(record, run, library);
  return run.result;
}

HRESULT RSADecryptSD2RawBlockInternal(SignatureFieldInfo& record, int signDataVersion,
                                      std::span<const std::uint8_t> keyBytes,
                                      std::span<const std::uint8_t> rawBlock,
                                      std::u16string_view password,
                                      std::vector<std::uint8_t>& signData,
                                      std::vector<std::uint8_t>& hash1,
                                      std::vector<std::uint8_t>& hash2) {
  // Version 10 with an empty block or key does not enter here; it falls through to the pad path,
  // which refuses it with ERROR_INVALID_PARAMETER and a report.
  if (signDataVersion == 10 && !rawBlock.empty() && !keyBytes.empty()) {
    // Encrypted for the PKCS #12 key itself: no pad library, no report, no run to end.
    signData.clear();
    hash1.clear();
    hash2.clear();
    // Decrypted into a local vector first, so signData stays empty on failure.
    std::vector<std::uint8_t> plaintext;
    const HRESULT result = RsaDecryptWithPkcs12(rawBlock, keyBytes, password, plaintext);
    if (result >= 0) {
      signData = std::move(plaintext);
      record.present = false;
    }
    return result;
  }

  const padlib::PadLibraryFunctions* library = padlib::ActivePadLibrary();
  Run run{kSd2RawBlockFunction, {}, S_OK, false};
  ClearRunOutputs(record, signData, hash1, hash2);
  // Comes after the clearing and leaves through FinishRun, as the early exits of the SD2Block
  // version do.
  if (rawBlock.empty() || keyBytes.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    run.result = E_FAIL;
    FinishRun(record, run, library);
    return run.result;
  }
  record.present = true;
  RunPadLibrary(record, run, library, rawBlock, keyBytes, password, signData, hash1, hash2);
  FinishRun(record, run, library);
  return run.result;
}
