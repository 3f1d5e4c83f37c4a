#pragma once
// libtiff reading a TIFF file that the caller holds in memory, for the TIFF component's check of
// its pages and the document view's TIFF pages. libtiff's messages about a damaged or hostile
// file are not shown; the callers turn failures into their own status.

#include <tiffio.h>

#include <cstdint>
#include <span>

namespace components {

class MemoryTiff {
 public:
  // `bytes` must outlive the object. `name` only appears in libtiff's own messages;
  // `maxSingleAllocation` bounds every single allocation libtiff makes for the file.
  MemoryTiff(std::span<const std::uint8_t> bytes, const char* name, tmsize_t maxSingleAllocation);
  ~MemoryTiff();
  MemoryTiff(const MemoryTiff&) = delete;
  MemoryTiff& operator=(const MemoryTiff&) = delete;

  // The open file at its first directory; null when libtiff cannot open it.
  TIFF* get() const { return tiff_; }

  struct File {
    std::span<const std::uint8_t> bytes;
    toff_t position = 0;
  };

 private:
  File file_;  // libtiff keeps a pointer to it, so the object never moves
  TIFF* tiff_ = nullptr;
};

}  // namespace components
