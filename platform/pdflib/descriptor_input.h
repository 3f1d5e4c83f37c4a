#pragma once
// An open file as qpdf reads it, by position (pread) through a block of its own.
//
// qpdf asks its input where it stands before nearly every token, and seeks to every object it
// reads. Through stdio each of those asks the kernel (a FILE's position is the descriptor's):
// four million system calls for a form of a hundred thousand fields, a fifth of the time of
// reading it. Here the position is a number, and the kernel is asked only for bytes not yet in
// the block.

#include <qpdf/Types.h>

#include <cstddef>
#include <qpdf/InputSource.hh>
#include <string>
#include <vector>

namespace pdflib {

class DescriptorInputSource final : public InputSource {
 public:
  // Takes `fd` (open for reading) and closes it when destroyed.
  DescriptorInputSource(int fd, std::string name);
  ~DescriptorInputSource() override;
  DescriptorInputSource(const DescriptorInputSource&) = delete;
  DescriptorInputSource& operator=(const DescriptorInputSource&) = delete;

  qpdf_offset_t findAndSkipNextEOL() override;
  std::string const& getName() const override { return name_; }
  qpdf_offset_t tell() override { return position_; }
  // Throws std::runtime_error for a position before the start, as qpdf's own file input does.
  void seek(qpdf_offset_t offset, int whence) override;
  void rewind() override { position_ = 0; }
  size_t read(char* buffer, size_t length) override;
  void unreadCh(char ch) override;

 private:
  // Makes the block hold the bytes at `position_`; false at the end of the file or on an error.
  bool fill();

  int fd_;
  std::string name_;
  qpdf_offset_t position_ = 0;
  std::vector<char> block_;
  qpdf_offset_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
};

}  // namespace pdflib
