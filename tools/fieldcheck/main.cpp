// fieldcheck FILE.pdf: the integrity verdict of each signed signature field of a PDF, one line
// per field:  title TAB ByteRangeStatus TAB VALID|INVALID TAB trusted|untrusted
//
// Fields are enumerated through the PDF library as the verifier does it (type 6, placed on a
// page, with a signature dictionary as value) and judged by the verification reader.
// Options: --trust DIR adds the certificates in DIR to the trusted roots.
// Exit status: 0 after the fields were listed, 2 for bad arguments, 3 when the PDF library
// cannot be loaded, 4 when the document cannot be opened.

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/pdflib/pdf_library_binding.h"
#include "verify/pdf_signature_dictionary.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

constexpr int kSignatureField = 6;

int Usage() {
  std::fprintf(stderr, "usage: fieldcheck [--trust DIR] FILE.pdf\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path trustFolder;
  std::filesystem::path document;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--trust" && i + 1 < argc) {
      trustFolder = argv[++i];
    } else if (!argument.empty() && argument[0] == '-') {
      return Usage();
    } else if (document.empty()) {
      document = argument;
    } else {
      return Usage();
    }
  }
  if (document.empty()) return Usage();

  // Diagnostics that libraries write to std::cout must not mix with the result lines, which
  // go to stdout through stdio alone.
  std::cout.rdbuf(std::cerr.rdbuf());

  pdflib::PdfLibraryBinding library;
  if (!library.usable()) {
    std::fprintf(stderr, "fieldcheck: the PDF library %s cannot be loaded\n",
                 pdflib::kLibraryFileName);
    return 3;
  }
  if (library.LoadFromFile(document) != 1) {
    std::fprintf(stderr, "fieldcheck: %s cannot be opened\n", document.c_str());
    return 4;
  }
  const int selected = library.SelectedDocument();
  library.SetOrigin(1);
  const int count = library.FormFieldCount();
  SignatureFieldInfo record;
  record.trustStoreFolder = trustFolder;
  for (int index = 1; index <= count; ++index) {
    if (library.FormFieldType(index) != kSignatureField || library.FormFieldPage(index) < 1) {
      continue;
    }
    const std::u16string value = library.FormFieldValue(index);
    if (value.size() <= 1) continue;  // an unsigned field
    bool valid = false;
    int status = 4;
    VerifyPdfSignatureDictionary(record, document, value, valid, &status);
    std::printf("%s\t%d\t%s\t%s\n", Utf16ToUtf8(library.FormFieldTitle(index)).c_str(), status,
                valid ? "VALID" : "INVALID", record.trusted ? "trusted" : "untrusted");
  }
  if (library.SelectedDocument() == selected) library.RemoveDocument(selected);
  std::fflush(stdout);
  return 0;
}
