#include "verify/signatures/byte_range.h"

#include <limits>
#include <vector>

namespace {

constexpr std::size_t kChunkSize = 1 << 20;

bool IsCSpace(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

}  // namespace

std::optional<ByteRanges> ParseByteRange(std::u16string_view text, std::size_t* end) {
  std::int64_t values[4];
  std::size_t i = 0;
  for (std::int64_t& value : values) {
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
    value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      const int digit = text[i++] - u'0';
      if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
    if (negative && value != 0) return std::nullopt;
  }
  ByteRanges ranges{values[0], values[1], values[2], values[3]};
  // c + d must be representable for the end-of-range test.
  if (ranges.c > std::numeric_limits<std::int64_t>::max() - ranges.d ||
      ranges.a > std::numeric_limits<std::int64_t>::max() - ranges.b) {
    return std::nullopt;
  }
  if (end) *end = i;
  return ranges;
}

ByteRangeReader::ByteRangeReader(const std::filesystem::path& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return;
  if (fseeko(file_, 0, SEEK_END) != 0 || (size_ = ftello(file_)) < 0) {
    std::fclose(file_);
    file_ = nullptr;
    size_ = 0;
  }
}

ByteRangeReader::~ByteRangeReader() {
  if (file_) std::fclose(file_);
}

bool ByteRangeReader::Contains(const ByteRanges& r) const {
  return is_open() && r.a + r.b <= size_ && r.c + r.d <= size_;
}

bool ByteRangeReader::FeedRange(std::int64_t offset, std::int64_t length,
                                const crypto::ChunkSink& sink) {
  if (!is_open() || offset < 0 || length < 0 || offset > size_ || length > size_ - offset) {
    return false;
  }
  if (length == 0) return true;
  if (fseeko(file_, offset, SEEK_SET) != 0) return false;
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(
      length < static_cast<std::int64_t>(kChunkSize) ? length : kChunkSize));
  while (length > 0) {
    const std::size_t want = length < static_cast<std::int64_t>(buffer.size())
                                 ? static_cast<std::size_t>(length)
                                 : buffer.size();
    const std::size_t got = std::fread(buffer.data(), 1, want, file_);
    if (got != want) return false;
    sink(buffer.data(), got);
    length -= static_cast<std::int64_t>(got);
  }
  return true;
}

bool ByteRangeReader::Feed(const ByteRanges& ranges, const crypto::ChunkSink& sink) {
  return Contains(ranges) && FeedRange(ranges.a, ranges.b, sink) &&
         FeedRange(ranges.c, ranges.d, sink);
}

bool ByteRangeReader::FeedPrefix(std::int64_t length, const crypto::ChunkSink& sink) {
  return FeedRange(0, length, sink);
}

crypto::ContentFeeder ByteRangeReader::Feeder(const ByteRanges& ranges) {
  return [this, ranges](const crypto::ChunkSink& sink) { return Feed(ranges, sink); };
}
