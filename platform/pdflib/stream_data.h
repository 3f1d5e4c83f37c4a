#pragma once
// A stream's data decoded by its filters, read up to a cap: nothing for a stream that does not
// decode; std::length_error as soon as the data pass the cap, so no more than the cap is ever
// held.

#include <cstddef>
#include <optional>
#include <qpdf/QPDFObjectHandle.hh>
#include <string>

namespace pdflib {

std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t cap);
// The same, with the number of bytes the filters produced in `produced`, also when the data do
// not decode or pass the cap (then it counts the bytes decoded until that was found).
std::optional<std::string> DecodedStreamData(QPDFObjectHandle stream, std::size_t cap,
                                             std::size_t& produced);

}  // namespace pdflib
