#pragma once
// Where a PDF file's header stands, found as qpdf finds it.
//
// qpdf takes the first "%PDF-" within the first 1024 bytes whose line goes on with a version
// (digits, a dot, digits). When bytes come before it, qpdf reads the file as if it began there:
// every offset of its cross-reference table, written or rebuilt by a scan, counts from the
// header. Adding the header's offset gives the offset in the file.

#include <qpdf/Types.h>

#include <qpdf/InputSource.hh>
#include <string>

namespace pdflib {

struct PdfHeader {
  bool found = false;
  qpdf_offset_t offset = 0;  // 0 when not found
  std::string version;       // "1.7"; empty when not found
};

// Moves the source's position.
PdfHeader FindPdfHeader(InputSource& source);

}  // namespace pdflib
