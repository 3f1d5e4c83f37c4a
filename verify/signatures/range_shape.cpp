/*
 * Tests whether a /ByteRange leaves out nothing but the signature value itself. CheckRangeShape
 * parses the numbers, compares them with each other and with the file size, and only then has
 * GapIsContents read the bytes between the ranges. The first test that fails gives the result.
 */
#include "verify/signatures/range_shape.h"

namespace {

bool IsPdfWhiteSpace(char16_t c) {
  return c == 0 || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

// Whether the file's bytes [from, to) are '<', `digits` (white space between them allowed)
// and '>'. Reads them in pieces; stops at the first difference.
bool GapIsContents(ByteRangeReader& reader, std::int64_t from, std::int64_t to,
                   std::u16string_view digits) {
  // The length test comes first so that the cast never sees a negative number. Four digits need a
  // gap of at least six bytes: from 100 to 106 leaves 106 - 100 - 2 = 4.
  if (to - from < 2 || static_cast<std::uint64_t>(to - from - 2) < digits.size()) return false;
  std::int64_t position = from;
  std::size_t next = 0;  // the next digit expected
  bool same = true;
  const bool read =
      reader.FeedRange(from, to - from, [&](const std::uint8_t* data, std::size_t length) {
        for (std::size_t i = 0; i < length && same; ++i, ++position) {
          const char16_t c = data[i];
          if (position == from) {
            same = c == u'<';
          } else if (position == to - 1) {
            // `next` reaches digits.size() only when every digit matched, so a gap that closes
            // early fails here.
            same = c == u'>' && next == digits.size();
          } else if (!IsPdfWhiteSpace(c)) {
            same = next < digits.size() && digits[next++] == c;
          }
        }
      });
  return read && same;
}

}  // namespace

RangeShape CheckRangeShape(std::u16string_view byteRange, std::u16string_view contents,
                           ByteRangeReader& reader) {
  std::size_t end = 0;
  const std::optional<ByteRanges> ranges = ParseByteRange(byteRange, &end);
  if (!ranges) return RangeShape::kNotTwoRanges;
  for (; end < byteRange.size(); ++end) {
    if (!IsPdfWhiteSpace(byteRange[end])) return RangeShape::kNotTwoRanges;
  }
  if (ranges->a != 0) return RangeShape::kNotFromStart;
  if (ranges->c < ranges->b) return RangeShape::kOverlapping;
  if (!reader.is_open() || ranges->b > reader.fileSize() || ranges->end() > reader.fileSize()) {
    return RangeShape::kOutsideFile;
  }
  if (!GapIsContents(reader, ranges->b, ranges->c, contents)) return RangeShape::kGapNotContents;
  return RangeShape::kSignature;
}
