// Input: a TIFF file. Also fed to the signature-record reader directly, so that record blocks
// are explored without a TIFF around them.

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
  const auto pdf = grennix::EmbeddedPdf(file, container);
  if (pdf.size() > grennix::kMaxEmbeddedPdfSize) __builtin_trap();
  const std::uint8_t key[32] = {1, 2, 3};
  (void)grennix::CheckSeal(file, container, key);
  return 0;
}
