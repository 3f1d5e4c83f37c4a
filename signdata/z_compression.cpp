#include "signdata/z_compression.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// zlib counts in uInt; larger buffers are offered in pieces.
constexpr std::size_t kMaxChunk = std::numeric_limits<uInt>::max();

// Inflates from `source` into `out`/`capacity`, appending through `grow` when the output
// buffer is full but the capacity is not reached. Stops at the end of the stream, at any error,
// at a preset-dictionary request, when the input is used up, or at the capacity. `ended`, when
// given, tells whether the end of the stream was reached.
template <class Grow>
int InflateInto(std::span<const std::uint8_t> source, std::size_t capacity, Grow grow,
                std::size_t& produced, bool* ended = nullptr) {
  z_stream stream{};
  int status = inflateInit(&stream);
  if (status != Z_OK) return status;

  std::size_t consumed = 0;
  std::size_t written = 0;
  std::span<std::uint8_t> window;  // writable output not yet used
  while (written < capacity && consumed < source.size()) {
    if (window.empty()) {
      window = grow(written, capacity);
      if (window.empty()) break;
    }
    stream.next_in = const_cast<Bytef*>(source.data() + consumed);
    stream.avail_in = static_cast<uInt>(std::min(source.size() - consumed, kMaxChunk));
    stream.next_out = window.data();
    stream.avail_out = static_cast<uInt>(std::min(window.size(), kMaxChunk));
    const uInt offeredIn = stream.avail_in;
    const uInt offeredOut = stream.avail_out;
    int step = inflate(&stream, Z_NO_FLUSH);
    const std::size_t in = offeredIn - stream.avail_in;
    const std::size_t out = offeredOut - stream.avail_out;
    consumed += in;
    written += out;
    window = window.subspan(out);
    if (step == Z_STREAM_END && ended) *ended = true;
    if (step == Z_STREAM_END || step == Z_NEED_DICT || step < 0) break;
    if (in == 0 && out == 0) break;  // no progress possible
  }
  status = inflateEnd(&stream);
  if (status == Z_OK) produced = written;
  return status;
}

}  // namespace

int CZCompression::Uncompress(std::span<std::uint8_t> destination,
                              std::span<const std::uint8_t> source, std::size_t& produced) {
  bool offered = false;
  return InflateInto(
      source, destination.size(),
      [&](std::size_t, std::size_t) {
        if (offered) return std::span<std::uint8_t>();
        offered = true;
        return destination;
      },
      produced);
}

namespace {

int InflateGrowing(std::span<const std::uint8_t> source, std::size_t capacity,
                   std::vector<std::uint8_t>& output, bool* ended) {
  output.clear();
  // Start near the usual ratio of sign data and double from there, never beyond the capacity.
  std::size_t produced = 0;
  int status = InflateInto(
      source, capacity,
      [&](std::size_t written, std::size_t limit) {
        std::size_t next = std::max<std::size_t>(output.size() * 2, source.size() * 4 + 64);
        next = std::min(next, limit);
        output.resize(next);
        return std::span<std::uint8_t>(output).subspan(written);
      },
      produced, ended);
  output.resize(status == Z_OK ? produced : 0);
  return status;
}

}  // namespace

int CZCompression::Uncompress(std::span<const std::uint8_t> source, std::size_t capacity,
                              std::vector<std::uint8_t>& output) {
  return InflateGrowing(source, capacity, output, nullptr);
}

int CZCompression::UncompressWhole(std::span<const std::uint8_t> source, std::size_t capacity,
                                   std::vector<std::uint8_t>& output) {
  output.clear();
  // One byte of room more than allowed tells a stream that ends exactly at the capacity from
  // one that goes on.
  const std::size_t probe = capacity < output.max_size() ? capacity + 1 : capacity;
  // First the length alone, each piece written over the last in a small window: a stream that
  // goes past the capacity, or does not end, is refused before anything of its size is held,
  // and one that ends is inflated again straight into a buffer of its own length, rather than
  // into one grown, copied and faulted in again several times over.
  std::vector<std::uint8_t> window(std::min<std::size_t>(probe, std::size_t{1} << 16));
  std::size_t produced = 0;
  bool ended = false;
  int status = InflateInto(
      source, probe,
      [&](std::size_t written, std::size_t limit) {
        return std::span<std::uint8_t>(window).first(std::min(window.size(), limit - written));
      },
      produced, &ended);
  if (status == Z_OK && produced > capacity) {
    status = Z_BUF_ERROR;
  } else if (status == Z_OK && !ended) {
    status = Z_DATA_ERROR;
  }
  if (status != Z_OK) return status;
  window = {};
  output.resize(produced);
  std::size_t again = 0;
  status = Uncompress(output, source, again);
  if (status == Z_OK && again != produced) status = Z_DATA_ERROR;
  if (status != Z_OK) output.clear();
  return status;
}

int CZCompression::Compress(std::span<std::uint8_t> destination,
                            std::span<const std::uint8_t> source, std::size_t& produced) {
  z_stream stream{};
  int status = deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY);
  if (status != Z_OK) return status;

  std::size_t consumed = 0;
  std::size_t written = 0;
  int step = Z_OK;
  while (true) {
    stream.next_in = const_cast<Bytef*>(source.data() + consumed);
    stream.avail_in = static_cast<uInt>(std::min(source.size() - consumed, kMaxChunk));
    stream.next_out = destination.data() + written;
    stream.avail_out = static_cast<uInt>(std::min(destination.size() - written, kMaxChunk));
    const uInt offeredIn = stream.avail_in;
    const uInt offeredOut = stream.avail_out;
    const bool last = source.size() - consumed == offeredIn;
    step = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
    consumed += offeredIn - stream.avail_in;
    written += offeredOut - stream.avail_out;
    if (step == Z_STREAM_END || step < 0) break;
    if (written == destination.size()) {  // stream did not fit
      step = Z_BUF_ERROR;
      break;
    }
  }
  status = deflateEnd(&stream);
  if (step != Z_STREAM_END) return step < 0 ? step : Z_BUF_ERROR;
  if (status == Z_OK) produced = written;
  return status;
}
