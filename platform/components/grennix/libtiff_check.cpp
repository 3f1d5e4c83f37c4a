#include "platform/components/grennix/libtiff_check.h"

#include "platform/components/memory_tiff.h"

namespace grennix {

bool LibtiffReadsEveryPage(std::span<const std::uint8_t> file) {
  const components::MemoryTiff tiff(file, "grennix", tmsize_t{256} << 20);
  if (!tiff.get()) return false;
  bool ok = true;
  do {
    char message[1024];
    if (!TIFFRGBAImageOK(tiff.get(), message)) {
      ok = false;
      break;
    }
  } while (TIFFReadDirectory(tiff.get()));
  // TIFFReadDirectory also returns 0 for a broken link; only the end of the chain counts.
  if (ok && !TIFFLastDirectory(tiff.get())) ok = false;
  return ok;
}

}  // namespace grennix
