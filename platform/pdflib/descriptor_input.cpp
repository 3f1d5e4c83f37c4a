#include "platform/pdflib/descriptor_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace pdflib {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} << 10;

}  // namespace

DescriptorInputSource::DescriptorInputSource(int fd, std::string name)
    : fd_(fd), name_(std::move(name)), block_(kBlockBytes) {}

DescriptorInputSource::~DescriptorInputSource() {
  if (fd_ >= 0) ::close(fd_);
}

void DescriptorInputSource::seek(qpdf_offset_t offset, int whence) {
  qpdf_offset_t base = 0;
  switch (whence) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = position_;
      break;
    case SEEK_END: {
      struct stat info {};
      if (::fstat(fd_, &info) != 0) throw std::runtime_error(name_ + ": cannot find its end");
      base = static_cast<qpdf_offset_t>(info.st_size);
      break;
    }
    default:
      throw std::logic_error("invalid whence");
  }
  if ((offset > 0 && base > std::numeric_limits<qpdf_offset_t>::max() - offset) ||
      base + offset < 0) {
    throw std::runtime_error(name_ + ": seek to a position outside the file");
  }
  position_ = base + offset;
}

bool DescriptorInputSource::fill() {
  if (position_ >= blockStart_ &&
      position_ < blockStart_ + static_cast<qpdf_offset_t>(blockLength_)) {
    return true;
  }
  // Blocks start at multiples of their size, so that reading back and forth over a boundary
  // does not read the same bytes again and again.
  blockStart_ = position_ - position_ % static_cast<qpdf_offset_t>(block_.size());
  blockLength_ = 0;
  for (;;) {
    const ssize_t got = ::pread(fd_, block_.data(), block_.size(), blockStart_);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    blockLength_ = static_cast<std::size_t>(got);
    return position_ < blockStart_ + static_cast<qpdf_offset_t>(blockLength_);
  }
}

size_t DescriptorInputSource::read(char* buffer, size_t length) {
  last_offset = position_;
  std::size_t done = 0;
  while (done < length && fill()) {
    const std::size_t at = static_cast<std::size_t>(position_ - blockStart_);
    const std::size_t n = std::min(length - done, blockLength_ - at);
    std::memcpy(buffer + done, block_.data() + at, n);
    done += n;
    position_ += static_cast<qpdf_offset_t>(n);
  }
  return done;
}

void DescriptorInputSource::unreadCh(char) {
  if (position_ > 0) --position_;
}

qpdf_offset_t DescriptorInputSource::findAndSkipNextEOL() {
  // The offset of the next end of line, with the position after every CR and LF that follow.
  for (;;) {
    if (!fill()) return position_;
    const std::size_t at = static_cast<std::size_t>(position_ - blockStart_);
    const char* begin = block_.data() + at;
    const char* end = block_.data() + blockLength_;
    const char* eol = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    position_ += eol - begin;
    if (eol == end) continue;
    const qpdf_offset_t result = position_;
    while (fill()) {
      const char c = block_[static_cast<std::size_t>(position_ - blockStart_)];
      if (c != '\r' && c != '\n') break;
      ++position_;
    }
    return result;
  }
}

}  // namespace pdflib
