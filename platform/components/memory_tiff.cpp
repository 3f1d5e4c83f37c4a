#include "platform/components/memory_tiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace components {
namespace {

using File = MemoryTiff::File;

tsize_t Read(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<File*>(handle);
  if (size <= 0 || file->position >= file->bytes.size()) return 0;
  const auto n = std::min<toff_t>(static_cast<toff_t>(size), file->bytes.size() - file->position);
  std::memcpy(buffer, file->bytes.data() + file->position, n);
  file->position += n;
  return static_cast<tsize_t>(n);
}

tsize_t Write(thandle_t, tdata_t, tsize_t) {
  return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<File*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) base = file->bytes.size();
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  file->position = base + offset;
  return file->position;
}

int Close(thandle_t) {
  return 0;
}

toff_t Size(thandle_t handle) {
  return static_cast<File*>(handle)->bytes.size();
}

int Map(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void Unmap(thandle_t, tdata_t, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

MemoryTiff::MemoryTiff(std::span<const std::uint8_t> bytes, const char* name,
                       tmsize_t maxSingleAllocation)
    : file_{bytes, 0} {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, maxSingleAllocation);
  tiff_ =
      TIFFClientOpenExt(name, "rm", &file_, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
}

MemoryTiff::~MemoryTiff() {
  if (tiff_) TIFFClose(tiff_);
}

}  // namespace components
