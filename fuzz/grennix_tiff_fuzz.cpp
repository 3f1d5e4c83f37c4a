// Input: a TIFF file. Also fed to the signature-record reader directly, so that record blocks
// are explored without a TIFF around them. A page's directory read on its own must be the one
// the whole file's reading finds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/components/grennix/grennix_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  (void)grennix::ParseSignatureRecords(file);

  grennix::TiffContainer container;
  if (grennix::ParseTiffContainer(file, container) != grennix::TiffParse::kOk) return 0;
  if (container.pages.empty() || container.pages.size() > grennix::kMaxTiffPages) {
    __builtin_trap();
  }
  for (const auto& page : container.pages) {
    for (const auto& entry : page.entries) {
      // Every value the parser accepted lies inside the file.
      if (entry.valueOffset > size || entry.valueSize > size - entry.valueOffset) __builtin_trap();
    }
  }
  for (std::size_t page = 1; page <= container.pages.size(); ++page) {
    (void)grennix::PageSignatureRecords(file, container, page);
  }
  // The first pages and the last: reading each on its own walks the chain up to it.
  const std::size_t pages = container.pages.size();
  for (std::size_t page = 1; page <= pages + 1;
       page = page < 16 ? page + 1 : std::max(page + 1, pages)) {
    bool littleEndian = !container.littleEndian;
    grennix::TiffDirectory directory;
    const grennix::TiffParse alone =
        grennix::FindPageDirectory(file, page, littleEndian, directory);
    if (page > pages) {
      if (alone != grennix::TiffParse::kNoPage) __builtin_trap();
      break;
    }
    if (alone != grennix::TiffParse::kOk || littleEndian != container.littleEndian ||
        directory.offset != container.pages[page - 1].offset ||
        directory.entries.size() != container.pages[page - 1].entries.size()) {
      __builtin_trap();
    }
    (void)grennix::DirectorySignatureRecords(file, directory);
  }
  const auto pdf = grennix::EmbeddedPdf(file, container);
  if (pdf.size() > grennix::kMaxEmbeddedPdfSize) __builtin_trap();
  const std::uint8_t key[32] = {1, 2, 3};
  (void)grennix::CheckSeal(file, container, key);
  return 0;
}
