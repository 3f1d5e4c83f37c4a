#pragma once
// Flate decoding with a limit. A few kilobytes of a flate stream can inflate to gigabytes (a
// "flate bomb"), and qpdf decodes an object stream whole into memory before it reads one object
// from it. The library therefore replaces qpdf's /FlateDecode (and its abbreviation /Fl) with a
// decoder that stops with an error once a stream's decoded data pass kMaxInflatedStreamBytes:
// such a stream counts as damaged, as qpdf counts any stream it cannot decode. The predictors of
// /DecodeParms (PNG 10 to 15, TIFF 2) are applied as qpdf applies them.

#include <cstddef>

namespace pdflib {

// A build may set a smaller limit: the fuzz target's does, so that a seed of a flate bomb passes
// it in milliseconds.
#ifndef PDFLIB_MAX_INFLATED_STREAM_BYTES
#define PDFLIB_MAX_INFLATED_STREAM_BYTES (std::size_t{64} << 20)
#endif
inline constexpr std::size_t kMaxInflatedStreamBytes = PDFLIB_MAX_INFLATED_STREAM_BYTES;

// Registers the capped decoder with qpdf; later calls do nothing.
void UseCappedFlateDecoding();

}  // namespace pdflib
