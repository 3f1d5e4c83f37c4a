#pragma once
// Hash 1: the digest of the document's first `contentLength` bytes, which the pad (or the
// content-signing software) made at signing time; the workflows compare it with the stored one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/crypto/hash.h"
#include "platform/winapi/hresult.h"

struct SignatureFieldInfo;

// The algorithm of a hash 1 by the length of its digest: 32 bytes SHA-256, 64 SHA-512, any
// other (20 among them) SHA-1.
ALG_ID Hash1Algorithm(std::size_t length);

// Hashes the first `record.contentLength` bytes of `document` and writes the digest into
// `hash1Computed` (upper-case hex). The expected digest length picks the algorithm
// (Hash1Algorithm). The file is streamed, never held whole. Failures
// leave the thread's error code (30 an empty or unreadable file, 87 a length beyond the file)
// and are reported with "_CreateHashFromPDFFile_"; any non-zero error code at the end, also one
// left by an earlier call, makes the result E_FAIL.
HRESULT CreateHashFromPDFFile(SignatureFieldInfo& record, const std::filesystem::path& document,
                              std::size_t expectedDigestLength);

// The digest of all of `bytes` with `algorithm` into `digest` (emptied first).
HRESULT CreateHashFromBuffer(SignatureFieldInfo& record, const std::vector<std::uint8_t>& bytes,
                             ALG_ID algorithm, std::vector<std::uint8_t>& digest);

// The whole file into `bytes`. A file that cannot be opened sets the thread's error code to 110,
// a short read to 30 (14 when memory runs out); a non-zero code is then reported with
// "_ReadFileData_".
void ReadFileData(SignatureFieldInfo& record, const std::filesystem::path& path,
                  std::vector<std::uint8_t>& bytes);
