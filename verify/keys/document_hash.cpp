/*
 * Computes digests through hash objects and signals failures through the thread's last-error code.
 * CreateHashFromPDFFile streams the start of a file into the hash, CreateHashFromBuffer digests
 * bytes already in memory, and ReadFileData loads a whole file. Each of the three ends by looking
 * at the last-error code, so a code left over from before the call is reported as that call's
 * failure; callers need it at zero on entry.
 */
#include "verify/keys/document_hash.h"

#include <new>

#include "platform/crypto/error_codes.h"
#include "platform/winapi/last_error.h"
#include "verify/error_reporting.h"
#include "verify/hex_text.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"

namespace {

constexpr const char* kCreateHashFunction = "_CreateHashFromPDFFile_";
constexpr const char* kCreateBufferHashFunction = "_CreateHashFromBuffer_";
constexpr const char* kReadFileFunction = "_ReadFileData_";

// Has to run after the result is settled, because a non-zero code turns even S_OK into E_FAIL.
void ReportLeftError(const SignatureFieldInfo& record, const char* function, HRESULT& result) {
  if (GetLastError() != 0) {
    ReportCryptoError(record, function, "UNKNOWN");
    result = E_FAIL;
  }
}

}  // namespace

ALG_ID Hash1Algorithm(std::size_t length) {
  switch (length) {
    case 32:
      return CALG_SHA_256;
    case 64:
      return CALG_SHA_512;
    default:
      return CALG_SHA1;
  }
}

HRESULT CreateHashFromPDFFile(SignatureFieldInfo& record, const std::filesystem::path& document,
                              std::size_t expectedDigestLength) {
  HRESULT result = E_FAIL;
  // The body is a lambda so that an early return leaves only the lambda, and ReportLeftError below
  // still sees the error code it set.
  [&] {
    auto hash = crypto::HashObject::Create(Hash1Algorithm(expectedDigestLength));
    if (!hash) {
      SetLastError(crypto::kNteBadAlgId);
      ReportCryptoError(record, kCreateHashFunction, "_CryptCreateHash_");
      return;
    }
    // The document is streamed rather than read whole: only its first contentLength bytes
    // count, and a large file must not be held in memory.
    ByteRangeReader reader(document);
    if (!reader.is_open()) {
      SetLastError(ERROR_OPEN_FAILED);
      ReportCryptoError(record, kReadFileFunction, "UNKNOWN");
    }
    // An unopened file was reported above under ERROR_OPEN_FAILED; the code is now replaced by
    // ERROR_READ_FAULT, which an empty file gets as well.
    if (!reader.is_open() || reader.fileSize() == 0) {
      SetLastError(ERROR_READ_FAULT);
      return;
    }
    // A prefix as long as the file is accepted: for a file of 1000 bytes, 1000 passes and 1001 is
    // refused.
    if (static_cast<std::int64_t>(record.contentLength) > reader.fileSize()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return;
    }
    bool hashed = true;
    const bool read =
        reader.FeedPrefix(record.contentLength, [&](const std::uint8_t* data, std::size_t length) {
          // HashData stands to the left of && so that it runs for later pieces too, while `hashed`
          // stays false after one failure.
          hashed = hash->HashData(data, length) && hashed;
        });
    if (!read) {
      SetLastError(ERROR_READ_FAULT);
      return;
    }
    const std::vector<std::uint8_t> digest = hash->Finish();
    if (!hashed || digest.empty()) {
      SetLastError(crypto::kNteBadData);
      ReportCryptoError(record, kCreateHashFunction,
                        hashed ? "_CryptGetHashParam_" : "_CryptHashData_");
      return;
    }
    // Written only here, so an early return above leaves the field's former value in place.
    record.hash1Computed = BytesToHexText(digest);
    result = S_OK;
  }();
  ReportLeftError(record, kCreateHashFunction, result);
  return result;
}

HRESULT CreateHashFromBuffer(SignatureFieldInfo& record, const std::vector<std::uint8_t>& bytes,
                             ALG_ID algorithm, std::vector<std::uint8_t>& digest) {
  HRESULT result = E_FAIL;
  digest.clear();
  auto hash = crypto::HashObject::Create(algorithm);
  if (!hash) {
    SetLastError(crypto::kNteBadAlgId);
    ReportCryptoError(record, kCreateBufferHashFunction, "_CryptCreateHash_");
  } else if (!hash->HashData(bytes)) {
    SetLastError(crypto::kNteBadData);
    ReportCryptoError(record, kCreateBufferHashFunction, "_CryptHashData_");
  } else {
    digest = hash->Finish();
    if (digest.empty()) {
      SetLastError(crypto::kNteBadData);
      ReportCryptoError(record, kCreateBufferHashFunction, "_CryptGetHashParam_");
    } else {
      result = S_OK;
    }
  }
  // Can still give E_FAIL with `digest` filled, when an older error code was pending.
  ReportLeftError(record, kCreateBufferHashFunction, result);
  return result;
}

void ReadFileData(SignatureFieldInfo& record, const std::filesystem::path& path,
                  std::vector<std::uint8_t>& bytes) {
  ByteRangeReader reader(path);
  if (!reader.is_open()) {
    SetLastError(ERROR_OPEN_FAILED);
  } else {
    try {
      bytes.resize(static_cast<std::size_t>(reader.fileSize()));
      std::size_t offset = 0;
      // `offset` carries the write position from piece to piece: pieces of 4096 and 100 bytes land
      // at 0 and 4096.
      const bool read =
          reader.FeedPrefix(reader.fileSize(), [&](const std::uint8_t* data, std::size_t length) {
            std::copy(data, data + length, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
            offset += length;
          });
      if (!read) SetLastError(ERROR_READ_FAULT);
    } catch (const std::bad_alloc&) {
      bytes.clear();
      SetLastError(ERROR_OUTOFMEMORY);
    }
  }
  if (GetLastError() != 0) ReportCryptoError(record, kReadFileFunction, "UNKNOWN");
}
