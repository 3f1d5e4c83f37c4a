#include "verifier/core/pending_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

namespace dokmora {
namespace {

// Tries a few random names: another process may hold one of them.
constexpr int kNameAttempts = 32;

// Writes all of `bytes` to `fd`, resuming after interruptions and partial writes.
bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {}

PendingFile::~PendingFile() {
  Discard();
}

void PendingFile::Discard() {
  const int kept = errno;  // the cleaning up must not change the reason of a failure
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  errno = kept;
}

bool PendingFile::Failed() {
  error_ = errno;
  return false;
}

bool PendingFile::Open() {
  Discard();
  // A short name of its own: the target's name may already use all 255 bytes a name can have.
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::filesystem::path name = folder / (".dokmora-" + std::to_string(random()) + ".tmp");
    // The mode follows the user's umask, as for any file the program creates.
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd_ >= 0) {
      temporary_ = name;
      return true;
    }
    if (errno != EEXIST) return Failed();
  }
  return Failed();
}

bool PendingFile::Append(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0) return false;
  if (WriteAll(fd_, bytes)) return true;
  Discard();
  return Failed();
}

bool PendingFile::Finish() {
  if (fd_ < 0) return false;
  const bool flushed = ::fsync(fd_) == 0;
  const int flushError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (flushed && closed) return true;
  if (!flushed) errno = flushError;
  Discard();
  return Failed();
}

bool PendingFile::Write(std::span<const std::uint8_t> bytes) {
  return Open() && Append(bytes) && Finish();
}

PendingFile::Publish PendingFile::PublishNew() {
  if (temporary_.empty() || fd_ >= 0) return Publish::kFailed;
  if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
    temporary_.clear();
    return Publish::kDone;
  }
  int error = errno;
  if (error == EINVAL || error == ENOSYS) {
    // The file system cannot rename without replacing: a hard link fails the same way when
    // the name is taken.
    if (::link(temporary_.c_str(), target_.c_str()) == 0) {
      Discard();
      return Publish::kDone;
    }
    error = errno;
  }
  if (error == EEXIST) return Publish::kExists;
  error_ = error;
  return Publish::kFailed;
}

bool PendingFile::PublishReplacing() {
  if (temporary_.empty() || fd_ >= 0) return false;
  // A file that is replaced keeps its permissions.
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    ::chmod(temporary_.c_str(), existing.st_mode & 07777);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return Failed();
  temporary_.clear();
  return true;
}

PendingFile::Publish PendingFile::PublishAsking(const std::function<bool()>& confirm) {
  const Publish published = PublishNew();
  if (published != Publish::kExists) return published;
  if (!confirm()) return Publish::kExists;
  return PublishReplacing() ? Publish::kDone : Publish::kFailed;
}

}  // namespace dokmora
