#pragma once
// The bytes of a document as qpdf reads them when it rebuilds the cross-reference table from a
// scan: the same bytes, with every "startxref" among the last ones hidden, so that qpdf finds no
// chain to start from and scans the file for its objects, as poppler does where it cannot
// follow a chain to a catalog (a /Prev of 0 ends the chain for qpdf, not for poppler).

#include <optional>
#include <qpdf/InputSource.hh>
#include <string>

namespace pdflib {

// The whole of `source`, with the "startxref" keywords near its end made blanks; nothing when
// it cannot be read.
std::optional<std::string> BytesForRebuiltReading(InputSource& source);

}  // namespace pdflib
