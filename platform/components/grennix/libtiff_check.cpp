#include "platform/components/grennix/libtiff_check.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace grennix {
namespace {

// A read-only file in memory for libtiff's client interface.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  toff_t position = 0;
};

tsize_t Read(thandle_t handle, tdata_t buffer, tsize_t size) {
  auto* file = static_cast<MemoryFile*>(handle);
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
  auto* file = static_cast<MemoryFile*>(handle);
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
  return static_cast<MemoryFile*>(handle)->bytes.size();
}

int Map(thandle_t, tdata_t*, toff_t*) {
  return 0;
}

void Unmap(thandle_t, tdata_t, toff_t) {}

// libtiff's messages about a hostile file are not the user's business here.
int Quiet(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

bool LibtiffReadsEveryPage(std::span<const std::uint8_t> file) {
  MemoryFile memory{file, 0};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t{256} << 20);
  TIFF* tiff = TIFFClientOpenExt("grennix", "rm", &memory, Read, Write, Seek, Close, Size, Map,
                                 Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) return false;
  bool ok = true;
  do {
    char message[1024];
    if (!TIFFRGBAImageOK(tiff, message)) {
      ok = false;
      break;
    }
  } while (TIFFReadDirectory(tiff));
  // TIFFReadDirectory also returns 0 for a broken link; only the end of the chain counts.
  if (ok && !TIFFLastDirectory(tiff)) ok = false;
  TIFFClose(tiff);
  return ok;
}

}  // namespace grennix
