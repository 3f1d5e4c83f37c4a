// Whether a content-signing field's value is its record as the signing software writes it:
// zlib's own compression of the XML it decodes to, as Base64 in lines of 64 characters. What
// another encoder, a stored block or blanks would let a forger choose is refused.

#include "verify/content_signing/record_encoding.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An XML record of some size, as compressible as a real one (text and Base64 values).
Bytes Xml() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ContentSignature Name=\"S\">";
  for (int i = 0; i < 3000; ++i) {
    // The numbers follow from `i` alone, so each run compresses the same bytes: 13 * 7919 is
    // 102947, which leaves 2944 after the modulo. They vary from item to item while the tags and
    // the Base64 text repeat.
    xml += "<Item" + std::to_string(i % 7) + ">" + std::to_string(i * 7919 % 100003) +
           "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo" + std::to_string(i) + "</Item" +
           std::to_string(i % 7) + ">";
  }
  xml += "</ContentSignature>";
  return Bytes(xml.begin(), xml.end());
}

// Compresses in one call to a stream with zlib's header and checksum (window bits 15). The memory
// level is a parameter because it changes zlib's match finding and block splits, and so possibly
// the bytes, even at the same level.
Bytes Deflate(const Bytes& input, int level, int memLevel, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, 15, memLevel, strategy), Z_OK);
  // deflateBound's size is enough for Z_FINISH to end in a single call; the vector is cut
  // afterwards to what was written.
  Bytes out(deflateBound(&z, input.size()));
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = static_cast<uInt>(input.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::u16string Base64(const Bytes& bytes) {
  // EVP_EncodeBlock writes four characters for each three bytes or part of them, plus a closing
  // NUL: 4 bytes need 4 * 2 + 1 = 9, and the returned length of 8 leaves the NUL out.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  return std::u16string(text.begin(), text.end());
}

// `text` in lines of `width` characters, each but the last ended by `end` (the last too when
// `endLast`).
std::u16string Lines(const std::u16string& text, std::size_t width, std::u16string_view end,
                     bool endLast = false) {
  std::u16string out;
  for (std::size_t at = 0; at < text.size(); at += width) {
    out += text.substr(at, width);
    // With 130 characters and width 64 the pieces are 64, 64 and 2, and the last gets no end
    // unless `endLast`; exactly 128 characters make two lines, with no empty third.
    if (at + width < text.size() || endLast) out += end;
  }
  return out;
}

TEST(RecordEncoding, TheSigningSoftwaresEncodingIsTheRecordAsWritten) {
  const Bytes xml = Xml();
  const std::u16string written = Base64(Deflate(xml, 9, 9));
  struct Case {
    const char* what;
    std::u16string value;
  };
  // Levels 1, 6 and 9 at memory level 8, and level 9 at memory level 9, all count as written, as
  // does a value without line ends, so the check cannot insist on one setting.
  const Case cases[] = {
      {"lines ended by &#xD; and a line feed", Lines(written, 64, u"&#xD;\n")},
      {"the last line ended too", Lines(written, 64, u"&#xD;\n", true)},
      {"CR LF", Lines(written, 64, u"\r\n", true)},
      {"LF", Lines(written, 64, u"\n")},
      {"one line", written},
      {"zlib's default memory level, level 9", Lines(Base64(Deflate(xml, 9, 8)), 64, u"&#xD;\n")},
      {"level 1", Lines(Base64(Deflate(xml, 1, 8)), 64, u"&#xD;\n")},
      {"level 6", Lines(Base64(Deflate(xml, 6, 8)), 64, u"&#xD;\n")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckRecordEncoding(c.value), RecordEncoding::kAsWritten) << c.what;
  }
}

TEST(RecordEncoding, WhatAForgerCouldChooseIsRefused) {
  const Bytes xml = Xml();
  const Bytes stream = Deflate(xml, 9, 9);
  const std::u16string written = Base64(stream);
  Bytes trailing = stream;
  trailing.insert(trailing.end(), {'E', 'U', 'R'});
  struct Case {
    const char* what;
    std::u16string value;
    RecordEncoding expected;
  };
  // The layout cases keep the compressed bytes and disturb only the text around them. The
  // kCompressedOtherwise cases still decode to the same XML, so decoding alone would not tell them
  // from the record. The raw XML is well-formed Base64 but begins with '<' (0x3C), whose low four
  // bits are 12 where a zlib header has 8.
  const Case cases[] = {
      {"a blank between groups", written.substr(0, 8) + u" " + written.substr(8),
       RecordEncoding::kLayout},
      {"a line of 63 characters", written.substr(0, 63) + u"&#xD;\n" + written.substr(63),
       RecordEncoding::kLayout},
      {"a line of 65 characters",
       Lines(written.substr(0, 65), 65, u"\n", true) + Lines(written.substr(65), 64, u"\n"),
       RecordEncoding::kLayout},
      {"two kinds of line ends",
       written.substr(0, 64) + u"\n" + written.substr(64, 64) + u"\r\n" + written.substr(128),
       RecordEncoding::kLayout},
      {"padding inside", written.substr(0, 8) + u"=" + written.substr(8), RecordEncoding::kLayout},
      {"stored blocks", Base64(Deflate(xml, 0, 9)), RecordEncoding::kCompressedOtherwise},
      {"another strategy", Base64(Deflate(xml, 9, 9, Z_HUFFMAN_ONLY)),
       RecordEncoding::kCompressedOtherwise},
      {"another memory level", Base64(Deflate(xml, 9, 2)), RecordEncoding::kCompressedOtherwise},
      {"bytes after the stream", Base64(trailing), RecordEncoding::kCompressedOtherwise},
      {"no zlib stream", Base64(xml), RecordEncoding::kUnreadable},
      {"nothing", u"", RecordEncoding::kUnreadable},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckRecordEncoding(c.value), c.expected) << c.what;
  }
}

}  // namespace
