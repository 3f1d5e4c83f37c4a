#pragma once
// The data of a PDF stream as its filters give them: none, or FlateDecode with or without a PNG
// or TIFF predictor, which is what cross-reference streams, object streams and field values
// are written with. Other filters are not decoded here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "verify/pdf/pdf_object.h"

enum class StreamDecodeStatus { kOk, kUnsupported, kDamaged, kTooLarge };

struct DecodedStream {
  StreamDecodeStatus status = StreamDecodeStatus::kDamaged;
  std::string data;
  // A predictor's last row was short: readers differ on what such a row decodes to (it is
  // left as it was written here), so what it holds is not to be relied on.
  bool ragged = false;
};

// Decodes `raw`, the data of the stream whose dictionary is `dictionary`, producing at most
// `maxBytes` bytes: a stream that would give more is kTooLarge, whatever it holds. Filters and
// their parameters must be direct values.
DecodedStream DecodePdfStream(const PdfObject& dictionary, std::string_view raw,
                              std::size_t maxBytes);
