#include "verifier/core/signed_revision.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "platform/winapi/last_error.h"
#include "verifier/core/pending_file.h"
#include "verify/text_convert.h"

namespace dokmora {
namespace {

constexpr std::size_t kCopyChunk = 1u << 20;
// A file system that cannot tell its limit is taken to have the common one.
constexpr std::size_t kCommonNameMax = 255;
constexpr std::string_view kRevisionEnding = ".pdf";
constexpr std::string_view kOriginalEnding = "_original.pdf";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool LowerAsciiEquals(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

bool ReadFully(int fd, std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, data, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// Writes the document's first `length` bytes into `out`'s temporary file. The error code of a
// failure, 0 on success; the file is published by the caller.
std::uint32_t WritePrefix(int document, std::uint32_t length, PendingFile& out) {
  if (!out.Open()) return ERROR_OPEN_FAILED;
  if (::lseek(document, 0, SEEK_SET) != 0) return ERROR_READ_FAULT;
  std::vector<std::uint8_t> chunk(
      std::min<std::size_t>(kCopyChunk, std::max<std::uint32_t>(length, 1)));
  for (std::uint32_t left = length; left > 0;) {
    const std::size_t piece = std::min<std::size_t>(left, chunk.size());
    if (!ReadFully(document, chunk.data(), piece)) return ERROR_READ_FAULT;
    if (!out.Append(std::span(chunk).first(piece))) return kErrorWriteFault;
    left -= static_cast<std::uint32_t>(piece);
  }
  return out.Finish() ? 0 : kErrorWriteFault;
}

}  // namespace

std::u16string ProposedRevisionName(std::u16string_view documentPath, std::u16string_view fieldName,
                                    bool german, std::size_t maxBytes) {
  const std::size_t slash = documentPath.find_last_of(u"\\/");
  std::u16string_view name =
      slash == std::u16string_view::npos ? documentPath : documentPath.substr(slash + 1);
  if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string_view::npos) {
    name = name.substr(0, dot);
  }
  std::u16string proposed(name);
  proposed += german ? u"_vor_" : u"_before_";
  proposed += fieldName;
  for (char16_t& c : proposed) {
    if (c == u'\0' || std::u16string_view(u"\\/:*?\"<>|").find(c) != std::u16string_view::npos) {
      c = u'_';
    }
  }
  // The file system counts a name's bytes: the cut falls between whole UTF-8 characters.
  std::string bytes = Utf16ToUtf8(proposed);
  if (bytes.size() <= maxBytes) return proposed;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  bytes.resize(end);
  return Utf8ToUtf16(bytes);
}

std::size_t FileNameMax(const std::filesystem::path& folder) {
  const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : kCommonNameMax;
}

bool OriginalDue(const RevisionLengths& lengths) {
  return lengths.original != 0 &&
         (!lengths.originalWithinRevision || lengths.original <= lengths.revision);
}

std::size_t ProposedNameBytes(std::size_t nameMax, bool originalDue) {
  const std::size_t ending = originalDue ? kOriginalEnding.size() : kRevisionEnding.size();
  return nameMax > ending ? nameMax - ending : 1;
}

std::filesystem::path OriginalRevisionPath(const std::filesystem::path& target) {
  const std::u16string extension = target.extension().u16string();
  std::filesystem::path name = target.filename();
  if (LowerAsciiEquals(extension, u".pdf")) {
    name = target.stem();
    name += u"_original";
    name += extension;
  } else {
    name += u"_original.pdf";
  }
  return target.parent_path() / name;
}

RevisionSaveResult SaveSignedRevision(const std::filesystem::path& document,
                                      const std::filesystem::path& chosen,
                                      const RevisionLengths& lengths,
                                      const ConfirmReplace& confirmReplace) {
  RevisionSaveResult result;
  // The system reads a name up to its first NUL: both names are made from what it reads, so
  // the second file's name can never fall together with the revision's.
  const std::string& chosenText = chosen.native();
  const std::filesystem::path target(chosenText.substr(0, chosenText.find('\0')));
  const auto fail = [&](std::uint32_t error, const std::filesystem::path& path) {
    SetLastError(error);
    result.status = RevisionSaveStatus::kFailed;
    result.error = error;
    result.failedPath = path;
    return result;
  };
  if (lengths.revision == 0) {
    result.status = RevisionSaveStatus::kNothingToSave;
    return result;
  }
  const bool second = OriginalDue(lengths);
  if (second) result.originalPath = OriginalRevisionPath(target);
  if (SameFile(target, document) || (second && SameFile(result.originalPath, document))) {
    result.status = RevisionSaveStatus::kTargetIsDocument;
    return result;
  }

  FileDescriptor in(::open(document.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return fail(ERROR_OPEN_FAILED, document);
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (lengths.revision > size || (second && lengths.original > size)) {
    return fail(ERROR_READ_FAULT, document);
  }
  // The save dialog asked before a file that stood at the target was replaced; one that takes
  // the name from now on is asked about again.
  std::error_code ignored;
  const bool targetStood = std::filesystem::symlink_status(target, ignored).type() !=
                           std::filesystem::file_type::not_found;
  // Both files are written to temporaries first. The second one is then given its name only
  // where that name is free, and the user is asked when it is taken at that moment, so a file
  // that appears after any earlier look is never replaced unasked; declining writes nothing.
  // Gives a written file its name where that name is free, else asks; the result that ends the
  // save when the user declines or the rename fails, nothing when the file got its name.
  const auto publishAsking =
      [&](PendingFile& file,
          const std::filesystem::path& path) -> std::optional<RevisionSaveResult> {
    const auto confirm = [&] { return confirmReplace && confirmReplace(path); };
    switch (file.PublishAsking(confirm)) {
      case PendingFile::Publish::kDone:
        return std::nullopt;
      case PendingFile::Publish::kExists:
        result.status = RevisionSaveStatus::kDeclined;
        return result;
      case PendingFile::Publish::kFailed:
        break;
    }
    return fail(ERROR_OPEN_FAILED, path);
  };
  PendingFile revision(target);
  if (const std::uint32_t code = WritePrefix(in.get(), lengths.revision, revision)) {
    return fail(code, target);
  }
  if (second) {
    PendingFile original(result.originalPath);
    if (const std::uint32_t code = WritePrefix(in.get(), lengths.original, original)) {
      return fail(code, result.originalPath);
    }
    if (const auto ended = publishAsking(original, result.originalPath)) return *ended;
    result.wroteOriginal = true;
  }
  if (targetStood) {
    if (!revision.PublishReplacing()) return fail(ERROR_OPEN_FAILED, target);
  } else if (const auto ended = publishAsking(revision, target)) {
    return *ended;
  }
  SetLastError(0);
  result.status = RevisionSaveStatus::kSaved;
  return result;
}

}  // namespace dokmora
