// Input: a PDF document. Every signature of the component's catalog entry is fetched whole;
// nothing may exceed the reader's limits, those of one block and those of the whole document.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pdflib/component_signatures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto signatures = pdflib::ComponentSignatures::OpenBytes(
      std::string(reinterpret_cast<const char*>(data), size));
  if (!signatures) return 0;
  const int count = signatures->Count();
  if (count < 0 || static_cast<std::size_t>(count) > pdflib::kMaxComponentSignatures) {
    __builtin_trap();
  }
  std::size_t signData = 0, infos = 0;
  for (int i = -1; i <= count; ++i) {
    std::vector<std::uint8_t> bytes;
    if (signatures->SignData(i, bytes) == pdflib::ComponentFetch::kOk) {
      if (bytes.size() > pdflib::kMaxComponentSignData) __builtin_trap();
      signData += bytes.size();
    }
    std::optional<std::string> info;
    if (signatures->Info(i, info) == pdflib::ComponentFetch::kOk && info) {
      if (info->size() > pdflib::kMaxComponentInfo) __builtin_trap();
      infos += info->size();
    }
    pdflib::ComponentSignaturePlace place;
    (void)signatures->Place(i, place);
    if (place.page < 0) __builtin_trap();
  }
  if (signData > pdflib::kMaxComponentSignDataTotal || infos > pdflib::kMaxComponentInfoTotal) {
    __builtin_trap();
  }
  return 0;
}
