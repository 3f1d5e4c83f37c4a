// Input: a document file. The shape check of byte ranges taken from the input's own length, as
// a field check reads them from the file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "verify/signatures/byte_range.h"
#include "verify/signatures/range_shape.h"

namespace {

std::filesystem::path g_document;

std::u16string Number(std::int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_document = std::filesystem::temp_directory_path() /
               ("verify_range_shape_fuzz_" + std::to_string(::getpid()) + ".pdf");
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove(g_document, error);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    std::ofstream out(g_document, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  ByteRangeReader reader(g_document);
  const auto third = static_cast<std::int64_t>(size / 3);
  // Two ranges around the input's middle third, with a /Contents of the bytes at its start.
  const std::u16string byteRange = u"0 " + Number(third) + u" " + Number(2 * third) + u" " +
                                   Number(static_cast<std::int64_t>(size) - 2 * third);
  std::u16string contents;
  for (std::size_t i = 1; i < size && i < 64 && data[i] != '>'; ++i) contents.push_back(data[i]);
  CheckRangeShape(byteRange, contents, reader);
  return 0;
}
