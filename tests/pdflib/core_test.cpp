// Pieces of the library linked directly: the raw token reader and the image decoder.

#include <gtest/gtest.h>

#include <qpdf/BufferInputSource.hh>

#include "platform/pdflib/dictionary_text.h"
#include "platform/pdflib/image_source.h"
#include "platform/pdflib/raw_object_reader.h"

namespace {

using pdflib::RawValue;

std::optional<RawValue> parse(const std::string& text, pdflib::RawParseLimits limits = {}) {
  auto input = std::make_shared<BufferInputSource>("test", text);
  return pdflib::ParseRawValue(input, limits);
}

TEST(RawReader, TokensStayAsWritten) {
  struct Case {
    const char* input;
    const char* rendered;  // as the dictionary text writes it
  };
  const Case cases[] = {
      {"<</A 1 2 R/B[1 2 R 3]/C(a\\)b(c))/D<61 62\n63>/E/F#20G>>",
       "<</A 1 2 R /B [1 2 R 3] /C (a\\)b(c)) /D <616263> /E /F#20G\n>>"},
      {"<</K 1 /K 2 /L 3>>", "<</K 2 /L 3 >>"},
      {"<</N [/a/b]/M [1/c]>>", "<</N [/a\n/b\n] /M [1 /c\n] >>"},
      {"<</Empty<>/E2()/Key>>", "<</Empty <> /E2 () /Key null >>"},
      {"<</R -.5 /I +7 /T true /F false /Z null>>", "<</R -.5 /I +7 /T true /F false /Z null >>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto value = parse(c.input);
    ASSERT_TRUE(value);
    EXPECT_EQ(pdflib::RenderDictionaryText(*value), c.rendered);
  }
}

TEST(RawReader, MalformedInputGivesNoValue) {
  for (const char* bad :
       {"<</A 1", "<<1 2>>", "[1 2", "<</A <12G4> >>", "<</A endobj>>", ")", ""}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parse(bad));
  }
}

TEST(RawReader, LimitsStopTheParse) {
  std::string deep;
  for (int i = 0; i < 70; ++i) deep += "[";
  for (int i = 0; i < 70; ++i) deep += "]";
  EXPECT_FALSE(parse(deep));
  pdflib::RawParseLimits few;
  few.maxTokens = 10;
  EXPECT_FALSE(parse("[/a /b /c /d /e /f /g /h /i /j /k /l]", few));
  EXPECT_TRUE(parse("[/a /b /c /d /e /f /g]", few));
  pdflib::RawParseLimits shortTokens;
  shortTokens.maxTokenLength = 8;
  EXPECT_FALSE(parse("<</C <00112233445566778899>>>", shortTokens));
}

TEST(RawReader, NamesCompareDecoded) {
  auto value = parse("<</#56 (x) /Typ#65 /Sig>>");
  ASSERT_TRUE(value);
  ASSERT_NE(value->find("/V"), nullptr);
  EXPECT_EQ(value->find("/V")->text, "x");
  EXPECT_EQ(value->find("/Type")->text, "/Sig");
  EXPECT_EQ(value->find("/W"), nullptr);
}

// --- images

void put16(std::string& b, std::size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A bitmap file header and 40-byte information header, followed by `rest`.
std::string bmp(int width, int height, int bpp, std::uint32_t compression, std::uint32_t palette,
                const std::string& rest, std::uint32_t pixelOffset) {
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, pixelOffset);
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(width));
  put32(b, 22, static_cast<std::uint32_t>(height));
  put16(b, 26, 1);
  put16(b, 28, static_cast<unsigned>(bpp));
  put32(b, 30, compression);
  put32(b, 46, palette);
  return b + rest;
}

std::string rgb(int r, int g, int b) {
  return std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
}

TEST(Images, BitmapVariantsDecodeTopRowFirst) {
  // 2 x 2, 8 bits with a two-colour palette (blue, white), bottom-up: bottom row 0 1, top 1 0.
  const std::string palette = std::string("\xFF\x00\x00\x00\xFF\xFF\xFF\x00", 8);
  const std::string rows8 = std::string("\x00\x01\x00\x00\x01\x00\x00\x00", 8);
  auto eight = pdflib::DecodeImage(bmp(2, 2, 8, 0, 2, palette + rows8, 62));
  ASSERT_TRUE(eight);
  EXPECT_EQ(eight->data, rgb(255, 255, 255) + rgb(0, 0, 255) + rgb(0, 0, 255) + rgb(255, 255, 255));

  // 1 bit, 3 x 1, palette black/red: pixels 1 0 1 = bits 101.
  const std::string palette1 = std::string("\x00\x00\x00\x00\x00\x00\xFF\x00", 8);
  auto one = pdflib::DecodeImage(bmp(3, 1, 1, 0, 0, palette1 + std::string("\xA0\0\0\0", 4), 62));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->data, rgb(255, 0, 0) + rgb(0, 0, 0) + rgb(255, 0, 0));

  // 32 bits with bit-field masks (R in the low byte), top-down (negative height), 1 x 2.
  std::string masks(12, '\0');
  put32(masks, 0, 0x000000FF);
  put32(masks, 4, 0x0000FF00);
  put32(masks, 8, 0x00FF0000);
  std::string pixels(8, '\0');
  put32(pixels, 0, 0x00030201);  // top: r1 g2 b3
  put32(pixels, 4, 0x00060504);
  auto masked = pdflib::DecodeImage(bmp(1, -2, 32, 3, 0, masks + pixels, 66));
  ASSERT_TRUE(masked);
  EXPECT_EQ(masked->data, rgb(1, 2, 3) + rgb(4, 5, 6));
}

TEST(Images, SizesAreCheckedBeforeAnythingIsAllocated) {
  // Claims 100000 x 100000 pixels with a few bytes of data.
  EXPECT_FALSE(pdflib::DecodeImage(bmp(100000, 100000, 24, 0, 0, "abc", 54)));
  // Claims more rows than the data holds.
  EXPECT_FALSE(pdflib::DecodeImage(bmp(4, 4, 24, 0, 0, std::string(47, 'x'), 54)));
  // Pixel data offset beyond the file, palette beyond the file, run-length compression.
  EXPECT_FALSE(pdflib::DecodeImage(bmp(1, 1, 24, 0, 0, "abcd", 1u << 30)));
  EXPECT_FALSE(pdflib::DecodeImage(bmp(1, 1, 8, 0, 256, "abcd", 54)));
  EXPECT_FALSE(pdflib::DecodeImage(bmp(1, 1, 8, 1, 0, std::string(1100, 'x'), 54)));
  EXPECT_FALSE(pdflib::DecodeImage(bmp(1, 1, 16, 0, 0, "abcd", 54)));
  EXPECT_FALSE(pdflib::DecodeImage("BM"));
}

TEST(Images, JpegIsPassedThroughWithItsSize) {
  // SOI, an APP0 segment, SOF0 of 3 x 2 with 3 components, EOI.
  const std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00", 8) +
                           std::string("\xFF\xC0\x00\x11\x08\x00\x02\x00\x03\x03", 10) +
                           std::string(9, '\x01') + std::string("\xFF\xD9", 2);
  auto image = pdflib::DecodeImage(jpeg);
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->dctEncoded);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->components, 3);
  EXPECT_EQ(image->data, jpeg);
  // A segment length running past the end.
  EXPECT_FALSE(pdflib::DecodeImage(std::string("\xFF\xD8\xFF\xE0\x7F\xFF\x00", 7)));
}

}  // namespace
