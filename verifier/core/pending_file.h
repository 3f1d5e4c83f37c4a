#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file in the target's folder,
// are flushed to the disk, and the temporary file is then renamed to the target in one step.
// Renaming never replaces an existing file unless the caller says so, and an existing file is
// recognised in that same step, so no check-then-write race can replace a file unasked. A
// replaced file keeps its permissions; a new one gets those of any file the program creates.
// Whatever the outcome, no temporary file is left behind.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

namespace dokmora {

class PendingFile {
 public:
  enum class Publish { kDone, kExists, kFailed };

  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Starts a new temporary file next to the target (dropping one started before). False when
  // the folder does not exist or cannot be written.
  bool Open();
  // Appends to the temporary file. False when the write fails (the file is then dropped).
  bool Append(std::span<const std::uint8_t> bytes);
  // Flushes the temporary file to the disk and closes it. False when that fails (dropped).
  bool Finish();
  // Open, Append and Finish in one.
  bool Write(std::span<const std::uint8_t> bytes);

  // Gives the written file the target's name, only when no file of that name exists:
  // kExists then (nothing changes), kFailed when the rename fails for another reason.
  Publish PublishNew();
  // The same, replacing a file of that name. False when the rename fails (the target is a
  // folder, the folder is not writable, ...).
  bool PublishReplacing();
  // PublishNew, and when a file of that name exists, PublishReplacing once `confirm` agrees:
  // kExists when it does not (nothing changes), kFailed when a rename fails.
  Publish PublishAsking(const std::function<bool()>& confirm);

  // The system's error code (errno) of the last step that failed, 0 when none has; what the
  // user is told as the reason.
  int error() const { return error_; }

 private:
  // Keeps errno as the reason of a failed step and gives false.
  bool Failed();

  void Discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when there is no temporary file
  int fd_ = -1;                      // open while writing
  int error_ = 0;
};

}  // namespace dokmora
