#pragma once
// The pad library's behaviour behind its C functions: a run starts with a decryption, item
// queries answer from it, and KvControlExit ends it. One session per process, as the library
// keeps one state between its calls; calls are serialised.

#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/padlib/pad_block_format.h"
#include "platform/padlib/ulvastro.h"

namespace padlib {

class LibrarySession {
 public:
  std::int32_t DecryptSignData(std::uint8_t* out, std::uint32_t* size,
                               const std::uint8_t* encrypted, std::uint32_t encryptedLength,
                               const std::uint8_t* key, std::uint32_t keyLength,
                               const KvWideChar* password, std::uint32_t* options);
  void Exit();

  // The process's session (the library's state).
  static LibrarySession& Instance();

 private:
  std::int32_t QueryItem(std::uint8_t* out, std::uint32_t* size, std::uint32_t* options);
  void ForgetRun();

  std::mutex mutex_;
  std::optional<PadRecords> run_;
};

// The text of a status in the given language; null for a status that is not the library's.
const char16_t* StatusText(std::int32_t status, bool german);

// German when LC_ALL, LC_MESSAGES or LANG (the first that is set) starts with "de".
bool UserLocaleIsGerman();

}  // namespace padlib
