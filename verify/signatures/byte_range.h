#pragma once
// The two signed byte ranges of a PDF signature (/ByteRange [a b c d]: b bytes at offset a, d
// bytes at offset c) and their reading from the document, piece by piece.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/crypto/content_source.h"

struct ByteRanges {
  std::int64_t a = 0, b = 0, c = 0, d = 0;
  // The signed range ends at c + d.
  std::int64_t end() const { return c + d; }
};

// Four integers read as "%ld %ld %ld %ld" would (white space, an optional sign, digits; text
// after the fourth is ignored). Fewer than four, a negative value or one beyond the range of
// int64 gives nothing: ranges come from the document and are never trusted. `end`, when given,
// receives where the fourth integer ends in `text`.
std::optional<ByteRanges> ParseByteRange(std::u16string_view text, std::size_t* end = nullptr);

// A document opened for reading its ranges. Reads go through one fixed buffer, whatever the
// ranges say, so a hostile /ByteRange can neither exhaust memory nor read past the file.
class ByteRangeReader {
 public:
  // Opens `path`; check is_open().
  explicit ByteRangeReader(const std::filesystem::path& path);
  ~ByteRangeReader();
  ByteRangeReader(const ByteRangeReader&) = delete;
  ByteRangeReader& operator=(const ByteRangeReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  std::int64_t fileSize() const { return size_; }
  // True when both ranges lie inside the file.
  bool Contains(const ByteRanges& ranges) const;
  // Feeds part 1 then part 2 to `sink`; false when a range is outside the file or a read fails.
  bool Feed(const ByteRanges& ranges, const crypto::ChunkSink& sink);
  // Feeds the first `length` bytes of the file.
  bool FeedPrefix(std::int64_t length, const crypto::ChunkSink& sink);
  // Feeds `length` bytes from `offset`; false when they are not all inside the file.
  bool FeedRange(std::int64_t offset, std::int64_t length, const crypto::ChunkSink& sink);
  // A feeder over the two ranges for the crypto layer.
  crypto::ContentFeeder Feeder(const ByteRanges& ranges);

 private:
  std::FILE* file_ = nullptr;
  std::int64_t size_ = 0;
};
