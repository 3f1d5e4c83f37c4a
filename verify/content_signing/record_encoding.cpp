#include "verify/content_signing/record_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <vector>

#include "platform/crypto/crypt_string.h"
#include "signdata/z_compression.h"
#include "verify/content_signing/content_signature.h"

namespace {

constexpr std::size_t kLineLength = 64;

bool IsBase64Character(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
         c == u'+' || c == u'/' || c == u'=';
}

// The Base64 text of `value` when it is laid out as the signing software lays it out: one line,
// or lines of 64 characters, each but the last ended by one and the same line end ("&#xD;" and a
// line feed, a carriage return and a line feed, or a line feed), the last one optionally too.
std::optional<std::u16string> Base64Text(std::u16string_view value) {
  std::u16string_view end;
  for (std::u16string_view candidate : {std::u16string_view(u"&#xD;\n"),
                                        std::u16string_view(u"\r\n"), std::u16string_view(u"\n")}) {
    const std::size_t at = value.find(candidate);
    if (at != std::u16string_view::npos && (end.empty() || at < value.find(end))) end = candidate;
  }
  std::u16string text;
  text.reserve(value.size());
  std::size_t at = 0;
  while (at < value.size()) {
    const std::size_t next = end.empty() ? std::u16string_view::npos : value.find(end, at);
    const std::u16string_view line =
        value.substr(at, next == std::u16string_view::npos ? std::u16string_view::npos : next - at);
    if (!std::all_of(line.begin(), line.end(), IsBase64Character)) return std::nullopt;
    const bool last = next == std::u16string_view::npos || next + end.size() == value.size();
    if (!end.empty() && (last ? line.size() > kLineLength : line.size() != kLineLength)) {
      return std::nullopt;
    }
    text += line;
    if (next == std::u16string_view::npos) break;
    at = next + end.size();
  }
  // Padding only at the end.
  const std::size_t pad = text.find(u'=');
  if (pad != std::u16string::npos && text.find_first_not_of(u'=', pad) != std::u16string::npos) {
    return std::nullopt;
  }
  return text;
}

// Whether zlib compresses `xml` at `level` with `memLevel` into exactly `stream`. The output is
// compared as it is made, so a wrong choice costs little more than its first block.
bool ZlibMakes(std::span<const std::uint8_t> xml, std::span<const std::uint8_t> stream, int level,
               int memLevel) {
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  std::array<std::uint8_t, 16384> chunk{};
  std::size_t compared = 0;
  bool same = true;
  z.next_in = const_cast<Bytef*>(xml.data());
  z.avail_in = static_cast<uInt>(xml.size());
  int status = Z_OK;
  while (same && status != Z_STREAM_END) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    status = deflate(&z, Z_FINISH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      same = false;
      break;
    }
    const std::size_t made = chunk.size() - z.avail_out;
    same = compared + made <= stream.size() &&
           std::memcmp(chunk.data(), stream.data() + compared, made) == 0;
    compared += made;
  }
  deflateEnd(&z);
  return same && status == Z_STREAM_END && compared == stream.size();
}

}  // namespace

RecordEncoding CheckRecordEncoding(std::u16string_view value) {
  const std::optional<std::u16string> text = Base64Text(value);
  if (!text) return RecordEncoding::kLayout;
  const std::optional<std::vector<std::uint8_t>> stream = crypto::CryptStringToBinaryBase64(*text);
  if (!stream || stream->empty() || stream->size() > kMaxContentSignatureXml) {
    return RecordEncoding::kUnreadable;
  }
  std::vector<std::uint8_t> xml;
  const std::size_t capacity = stream->size() > kMaxContentSignatureXml / kMaxInflationFactor
                                   ? kMaxContentSignatureXml
                                   : stream->size() * kMaxInflationFactor;
  if (CZCompression::UncompressWhole(*stream, capacity, xml) != Z_OK) {
    return RecordEncoding::kUnreadable;
  }
  // The signing software's own compression first, then zlib's defaults at every level.
  if (ZlibMakes(xml, *stream, 9, 9)) return RecordEncoding::kAsWritten;
  for (int level = 9; level >= 1; --level) {
    if (ZlibMakes(xml, *stream, level, 8)) return RecordEncoding::kAsWritten;
  }
  return RecordEncoding::kCompressedOtherwise;
}
