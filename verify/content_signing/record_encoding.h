#pragma once
// Whether a content-signing field's value is its record as the signing software writes it.
//
// A reader that builds a text field's look itself (mupdf, for a widget without an appearance of
// its own) writes the field's value into the widget: for a content-signing field, the record's
// Base64 text. None of those characters is signed: the pad signs its image and the sign data,
// which the record holds, but the record may be written again around them. Written by the
// signing software, the text is a zlib stream of the record's XML as zlib compresses it, in
// lines of 64 characters; whoever writes it otherwise chooses what those readers show (a stored
// block or a deflate encoder of one's own can make the Base64 spell words, blanks set them
// apart). So the value counts as the honest record's only when it is the XML it decodes to,
// compressed again by zlib (a level of 1 to 9, the 32 K window, the default strategy, the memory
// level of the signing software's own compression or zlib's default) and written in that layout.

#include <cstdint>
#include <string_view>

enum class RecordEncoding : std::uint8_t {
  kAsWritten,  // the signing software's encoding of the XML the value holds
  kLayout,     // other characters than Base64 and its line ends, or lines of another length
  kCompressedOtherwise,  // the stream is not what zlib makes of the XML it decodes to
  kUnreadable,           // no Base64 of a whole zlib stream within the record's bounds
};

RecordEncoding CheckRecordEncoding(std::u16string_view value);
