/*
 * Turns a stream's raw bytes into its data in up to two steps: DecodePdfStream settles on one
 * filter and its parameters, Inflate expands the bytes, and Unpredict then undoes the row
 * predictor. Each step hands on a DecodedStream, and a status other than kOk ends the work with
 * empty data. The byte limit is enforced while inflating, which suffices because undoing a
 * predictor never makes the data longer.
 */
#include "verify/pdf/pdf_stream_decode.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

DecodedStream Fail(StreamDecodeStatus status) {
  DecodedStream out;
  out.status = status;
  return out;
}

// Inflates a zlib stream into at most `maxBytes` bytes. A stream cut short gives what was
// inflated, as readers commonly accept; one that is not deflate data is damaged.
DecodedStream Inflate(std::string_view raw, std::size_t maxBytes) {
  // zlib counts its input in a uInt, so a longer input would be cut by the cast below.
  if (raw.size() > UINT_MAX) return Fail(StreamDecodeStatus::kTooLarge);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Fail(StreamDecodeStatus::kDamaged);
  DecodedStream out;
  out.status = StreamDecodeStatus::kOk;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  static constexpr std::size_t kChunk = 1 << 16;
  char chunk[kChunk];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = kChunk;
    const int result = inflate(&z, Z_NO_FLUSH);
    const std::size_t got = kChunk - z.avail_out;
    // Checked before appending, so out.data never passes maxBytes and the subtraction cannot wrap.
    // Exactly maxBytes bytes still pass.
    if (got > maxBytes - out.data.size()) {
      out = Fail(StreamDecodeStatus::kTooLarge);
      break;
    }
    out.data.append(chunk, got);
    if (result == Z_STREAM_END) break;
    // Z_OK means progress without the end. Once the input is used up, the next call makes no
    // progress and returns Z_BUF_ERROR, which ends the loop.
    if (result == Z_OK) continue;
    // Z_BUF_ERROR with output room left: the input ended before the stream did.
    if (result != Z_BUF_ERROR) out = Fail(StreamDecodeStatus::kDamaged);
    break;
  }
  // Failures inside the loop break rather than return, so that zlib's state is released here.
  inflateEnd(&z);
  return out;
}

std::int64_t IntegerParameter(const PdfObject* parameters, const char* key, std::int64_t fallback) {
  if (!parameters) return fallback;
  const PdfObject* value = parameters->Find(key);
  return value && value->isInteger() ? value->integer : fallback;
}

// Undoes a PNG (10 to 15) or TIFF (2) predictor.
DecodedStream Unpredict(DecodedStream in, const PdfObject* parameters) {
  const std::int64_t predictor = IntegerParameter(parameters, "Predictor", 1);
  if (predictor <= 1) return in;
  const std::int64_t colors = IntegerParameter(parameters, "Colors", 1);
  const std::int64_t bits = IntegerParameter(parameters, "BitsPerComponent", 8);
  const std::int64_t columns = IntegerParameter(parameters, "Columns", 1);
  // These bounds keep colors * bits * columns within 2^33, so the products below cannot overflow,
  // and make a row at least one byte, so the remainders by rowBytes are defined.
  if (colors < 1 || colors > 32 ||
      (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) || columns < 1 ||
      columns > (1 << 24)) {
    return Fail(StreamDecodeStatus::kDamaged);
  }
  // Both sizes round up to whole bytes: 3 colors of 8 bits in 10 columns give 3 and 30, while 1
  // color of 1 bit in 10 columns gives 1 and 2.
  const std::size_t pixelBytes = static_cast<std::size_t>((colors * bits + 7) / 8);
  const std::size_t rowBytes = static_cast<std::size_t>((colors * bits * columns + 7) / 8);
  const std::string& data = in.data;
  DecodedStream out;
  out.status = StreamDecodeStatus::kOk;
  if (predictor == 2) {
    if (bits != 8) return Fail(StreamDecodeStatus::kUnsupported);
    out.data = data;
    out.ragged = out.data.size() % rowBytes != 0;
    // Whole rows only, each summed from left to right in place: 10, 1, 1 with one-byte pixels
    // becomes 10, 11, 12.
    for (std::size_t row = 0; row + rowBytes <= out.data.size(); row += rowBytes) {
      for (std::size_t i = pixelBytes; i < rowBytes; ++i) {
        out.data[row + i] = static_cast<char>(out.data[row + i] + out.data[row + i - pixelBytes]);
      }
    }
    return out;
  }
  // 10 to 15 are decoded alike, since each row's leading byte names its own filter.
  if (predictor < 10 || predictor > 15) return Fail(StreamDecodeStatus::kUnsupported);
  std::vector<unsigned char> previous(rowBytes, 0), current(rowBytes, 0);
  out.data.reserve(data.size());
  out.ragged = data.size() % (rowBytes + 1) != 0;
  for (std::size_t at = 0; at < data.size(); at += rowBytes + 1) {
    const unsigned char type = static_cast<unsigned char>(data[at]);
    const std::size_t available = std::min(rowBytes, data.size() - at - 1);
    for (std::size_t i = 0; i < rowBytes; ++i) {
      // Bytes missing from a short last row count as 0 here, but only the available ones are
      // appended.
      const unsigned char x = i < available ? static_cast<unsigned char>(data[at + 1 + i]) : 0;
      const unsigned char a = i >= pixelBytes ? current[i - pixelBytes] : 0;
      const unsigned char b = previous[i];
      const unsigned char c = i >= pixelBytes ? previous[i - pixelBytes] : 0;
      unsigned char value = x;
      switch (type) {
        case 0:
          break;
        case 1:
          value = static_cast<unsigned char>(x + a);
          break;
        case 2:
          value = static_cast<unsigned char>(x + b);
          break;
        case 3:
          // The sum is an int, so it does not wrap at 256 before it is halved.
          value = static_cast<unsigned char>(x + ((a + b) >> 1));
          break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          // Ties prefer a, then b: a = 10, b = 20, c = 15 give p = 15 and distances 5, 5, 0, so c
          // is taken.
          const unsigned char predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          value = static_cast<unsigned char>(x + predicted);
          break;
        }
        default:
          return Fail(StreamDecodeStatus::kDamaged);
      }
      current[i] = value;
    }
    out.data.append(reinterpret_cast<const char*>(current.data()), available);
    previous.swap(current);
  }
  return out;
}

}  // namespace

DecodedStream DecodePdfStream(const PdfObject& dictionary, std::string_view raw,
                              std::size_t maxBytes) {
  const PdfObject* filter = dictionary.FindSet("Filter");
  const PdfObject* parameters = dictionary.FindSet("DecodeParms");
  if (filter && filter->isArray()) {
    if (filter->items.empty()) {
      filter = nullptr;
    } else if (filter->items.size() == 1) {
      filter = &filter->items[0];
      if (parameters && parameters->isArray()) {
        parameters = parameters->items.empty() ? nullptr : &parameters->items[0];
      }
    } else {
      // Chained filters are refused, even if each one alone could be decoded.
      return Fail(StreamDecodeStatus::kUnsupported);
    }
  }
  if (parameters && !parameters->isDictionary()) parameters = nullptr;
  if (!filter) {
    if (raw.size() > maxBytes) return Fail(StreamDecodeStatus::kTooLarge);
    DecodedStream out;
    out.status = StreamDecodeStatus::kOk;
    out.data.assign(raw);
    return out;
  }
  if (filter->isName("FlateDecode") || filter->isName("Fl")) {
    DecodedStream inflated = Inflate(raw, maxBytes);
    if (inflated.status != StreamDecodeStatus::kOk) return inflated;
    return Unpredict(std::move(inflated), parameters);
  }
  return Fail(filter->kind == PdfObject::Kind::kName ? StreamDecodeStatus::kUnsupported
                                                     : StreamDecodeStatus::kDamaged);
}
