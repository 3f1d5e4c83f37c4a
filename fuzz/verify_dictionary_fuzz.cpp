// Input: the dictionary text, one character per byte (as the PDF library renders it). The
// verification reader runs against a small document file, so byte ranges, the digest checks
// and the DictionarySeal path are reached too. The same bytes, read as a PDF text string's, go
// through the decoder of the declared texts.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "verify/signature_field_info.h"
#include "verify/signatures/document_seal.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

std::filesystem::path g_document;
std::stringstream g_discard;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The cryptography library's exception notes go to std::cout; keep the fuzzer's output
  // readable.
  std::cout.rdbuf(g_discard.rdbuf());
  g_document = std::filesystem::temp_directory_path() /
               ("verify_dictionary_fuzz_" + std::to_string(::getpid()) + ".pdf");
  std::ofstream out(g_document, std::ios::binary);
  for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(i * 31 + 7));
  std::atexit([] {
    std::error_code error;
    std::filesystem::remove(g_document, error);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size, u'\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = data[i];

  SignatureFieldInfo record;
  bool valid = false;
  int status = 0;
  VerifyPdfSignatureDictionary(record, g_document, text, valid, &status);
  if (valid != (status == 0 || status == 1) && status != 4) __builtin_trap();
  // A declared text is decoded from a part of the dictionary: never longer than it.
  for (const std::u16string* shown :
       {&record.shown.name, &record.shown.reason, &record.shown.location, &record.shown.contactInfo,
        &record.shown.signingTime}) {
    if (shown->size() > size) __builtin_trap();
  }
  // A text string gives at most one character (UTF-16 unit) per byte.
  if (PdfTextStringToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)).size() >
      size) {
    __builtin_trap();
  }

  std::vector<std::uint8_t> bioData;
  ReadPdfSignatureBioData(record, text, bioData);
  GetCertificateInfoFromXml(record);
  IsPluginSignature(record);

  std::uint8_t value[20];
  DecodeSealContents(data, size, value);
  g_discard.str(std::string());
  return 0;
}
