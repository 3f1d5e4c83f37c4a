// Documents held by an instance, loading from bytes and buffers, and making a PDF of an
// image (the content-signing image): checked with qpdf and by rendering with poppler.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdflibtest;

// Drives one library instance at a time through loading, selecting, saving and buffer calls, and
// checks each answer by its return code. For the image case, a bitmap built byte by byte goes in
// through a library buffer, the saved PDF is written to a scratch folder, and poppler's rendering
// is sampled at known pixels. State lives in the binding: a successful load selects the new
// document, and later calls without an id answer for the selected one.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  // Lowest byte first: the 2454-byte size of a 40 x 20 bitmap (0x996) is stored as 96 09 00 00.
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}

// A bottom-up 24-bit Windows bitmap: left half red, right half blue, top row green.
std::vector<std::uint8_t> makeBmp(int width, int height) {
  // Each bitmap row is padded to a multiple of four bytes. Width 40 gives (960 + 31) / 32 = 30
  // words, 120 bytes without padding; width 3 gives 12 bytes, three of them padding.
  const int stride = ((width * 24 + 31) / 32) * 4;
  std::vector<std::uint8_t> b(54 + static_cast<std::size_t>(stride) * height, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<std::uint32_t>(b.size()));
  // Pixels start after the 14-byte file header and the 40-byte information header.
  put32(b, 10, 54);
  put32(b, 14, 40);
  put32(b, 18, static_cast<std::uint32_t>(width));
  put32(b, 22, static_cast<std::uint32_t>(height));
  put16(b, 26, 1);
  put16(b, 28, 24);
  for (int row = 0; row < height; ++row) {  // row 0 of the file is the bottom row
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &b[54 + static_cast<std::size_t>(row) * stride + x * 3];
      const bool top = row == height - 1;
      const bool left = x < width / 2;
      p[0] = top ? 0 : (left ? 0 : 255);  // blue
      p[1] = top ? 255 : 0;               // green
      p[2] = top ? 0 : (left ? 255 : 0);  // red
    }
  }
  return b;
}

// Packed pixels, three bytes each, top row first. Width and height stay 0 when rendering failed,
// and at() does no range check, so assert the size before sampling.
struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// At 72 dpi one PDF point becomes one pixel, so a 40 x 20 page must come back as 40 x 20 pixels.
// The -singlefile option keeps a page number out of the output name, which is what makes prefix +
// ".ppm" the file to read.
Rgb renderFirstPage(const std::filesystem::path& pdf, const std::filesystem::path& prefix) {
  Rgb img;
  if (testsupport::RunCommand("pdftoppm -r 72 -f 1 -l 1 -singlefile " +
                              testsupport::ShellQuote(pdf.string()) + " " +
                              testsupport::ShellQuote(prefix.string())) != 0) {
    return img;
  }
  auto bytes = testsupport::ReadFile(prefix.string() + ".ppm");
  std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
  int max = 0, consumed = 0;
  // %n is not counted in sscanf's result, hence 3. One whitespace byte separates the header from
  // the pixels: for "P6\n40 20\n255" consumed is 12 and the pixels begin at byte 13.
  if (std::sscanf(head.c_str(), "P6 %d %d %d%n", &img.width, &img.height, &max, &consumed) == 3) {
    img.pixels.assign(bytes.begin() + consumed + 1, bytes.end());
  }
  return img;
}

// The steps of the content-signing image: a fresh instance, page size = bitmap size, the
// bitmap through a buffer, drawn over the whole page with the top-left origin, saved.
TEST(Building, ImagePdfFromABitmap) {
  testsupport::ScratchDir dir("pdflib-image");
  const auto bmp = makeBmp(40, 20);
  std::vector<std::uint8_t> pdf;
  {
    pdflib::PdfLibraryBinding lib;
    ASSERT_TRUE(lib.usable());
    EXPECT_EQ(lib.SelectedDocument(), 0);
    ASSERT_EQ(lib.SetPageDimensions(40, 20), 1);
    ASSERT_EQ(lib.SetOrigin(1), 1);
    // The bitmap has zero bytes from its size field on (byte 4), so as a plain zero-terminated
    // string it would end there; the buffer carries its full length.
    char* buffer = lib.DPLCreateBuffer(lib.instanceId, static_cast<int>(bmp.size()));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(lib.DPLAddToBuffer(lib.instanceId, buffer, reinterpret_cast<const char*>(bmp.data()),
                                 static_cast<int>(bmp.size())),
              1);
    EXPECT_GT(lib.DPLAddImageFromString(lib.instanceId, buffer, 0), 0);
    // Released before drawing, so the draw below also shows that the added image does not depend
    // on the buffer.
    EXPECT_EQ(lib.DPLReleaseBuffer(lib.instanceId, buffer), 1);
    ASSERT_EQ(lib.DrawImage(0, 0, 40, 20), 1);
    const char* bytes = lib.DPLSaveToString(lib.instanceId);
    // Asked straight after the save, since the length belongs to the latest byte result. The bytes
    // are then copied out while the instance still exists.
    const int length = lib.DPLAnsiStringResultLength(lib.instanceId);
    ASSERT_GT(length, 100);
    pdf.assign(bytes, bytes + length);
  }
  const auto file = dir / "image.pdf";
  testsupport::WriteFile(file, pdf);
  std::string check;
  EXPECT_EQ(
      testsupport::RunCommand("qpdf --check " + testsupport::ShellQuote(file.string()), &check), 0)
      << check;
  const Rgb img = renderFirstPage(file, dir / "image");
  ASSERT_EQ(img.width, 40);
  ASSERT_EQ(img.height, 20);
  auto near = [](const std::uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40;
  };
  // The samples lie well inside each half, away from the colour edge at x = 20. The green row is
  // one pixel high, so a flipped image would show blue at (20, 0).
  EXPECT_TRUE(near(img.at(5, 10), 255, 0, 0)) << "left half red";
  EXPECT_TRUE(near(img.at(35, 10), 0, 0, 255)) << "right half blue";
  EXPECT_TRUE(near(img.at(20, 0), 0, 255, 0)) << "top row green (rows are not flipped)";
}

TEST(Building, UnknownImagesAndBadSizesAreRefused) {
  pdflib::PdfLibraryBinding lib;
  EXPECT_EQ(lib.SetPageDimensions(0, 10), 0);
  EXPECT_EQ(lib.SetPageDimensions(10, -1), 0);
  // NaN compares false with everything, so a plain "not greater than zero" style of range test has
  // to be written with it in mind.
  EXPECT_EQ(lib.SetPageDimensions(std::nan(""), 10), 0);
  EXPECT_EQ(lib.AddImageFromBytes({'G', 'I', 'F', '8', '9', 'a', 0, 0}), 0);
  auto truncated = makeBmp(40, 20);
  // One byte short of 2454: only the red byte of the top row's last pixel is gone, yet the whole
  // image is refused.
  truncated.resize(truncated.size() - 1);
  EXPECT_EQ(lib.AddImageFromBytes(truncated), 0);
  EXPECT_EQ(lib.DrawImage(0, 0, 10, 10), 0) << "no image added";
  EXPECT_EQ(lib.DPLAddImageFromString(lib.instanceId, "BM", 1), 0) << "options must be 0";
}

TEST(Building, DocumentsAreSelectedAndRemovedById) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  const int first = lib.SelectedDocument();
  ASSERT_EQ(lib.LoadFromFile(Fixture("rotated.pdf")), 1);
  const int second = lib.SelectedDocument();
  EXPECT_NE(first, second);
  // The field counts tell which document answers: 5 for rotated.pdf, 14 for fields.pdf.
  EXPECT_EQ(lib.FormFieldCount(), 5);
  EXPECT_EQ(lib.RemoveDocument(second), 1);
  EXPECT_EQ(lib.SelectedDocument(), first);
  EXPECT_EQ(lib.FormFieldCount(), 14);
  // An id already removed is refused, and the document still held stays selected.
  EXPECT_EQ(lib.RemoveDocument(second), 0);
  EXPECT_EQ(lib.RemoveDocument(first), 1);
  EXPECT_EQ(lib.SelectedDocument(), 0);
  EXPECT_EQ(lib.FormFieldCount(), 0);
  EXPECT_EQ(lib.PageRotation(), 0);
  // A failed load leaves the selection alone.
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  const int kept = lib.SelectedDocument();
  EXPECT_EQ(lib.LoadFromFile(Fixture("no-such-file.pdf")), 0);
  EXPECT_EQ(lib.LoadFromFile(FixtureDir()), 0) << "a folder";
  EXPECT_EQ(lib.SelectedDocument(), kept);
}

TEST(Building, LoadFromBytesSaveAndReload) {
  const auto bytes = testsupport::ReadFile(Fixture("fields-objstm.pdf"));
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(bytes), 1);
  ASSERT_EQ(lib.FormFieldCount(), 14);
  const std::u16string value = lib.FormFieldValue(1);
  const auto saved = lib.SaveToBytes();
  ASSERT_GT(saved.size(), 100u);
  ASSERT_EQ(lib.LoadFromBytes(saved), 1);
  EXPECT_EQ(lib.FormFieldCount(), 14);
  // Compares only whether both values hold more than one character, so their text may differ after
  // the save.
  EXPECT_EQ(lib.FormFieldValue(1).size() > 1, value.size() > 1);

  // Without a buffer, the data is a zero-terminated string: a PDF's binary bytes cut it off.
  EXPECT_EQ(lib.DPLLoadFromString(lib.instanceId, "%PDF-1.4 not really", u""), 0);
}

TEST(Building, PasswordOpensAnEncryptedDocument) {
  pdflib::PdfLibraryBinding lib;
  EXPECT_EQ(lib.LoadFromFile(Fixture("fields-secret.pdf")), 0);
  EXPECT_EQ(lib.LoadFromFile(Fixture("fields-secret.pdf"), u"wrong"), 0);
  // Neither failed attempt leaves a document behind.
  EXPECT_EQ(lib.SelectedDocument(), 0);
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields-secret.pdf"), u"secret"), 1);
  EXPECT_EQ(lib.FormFieldCount(), 14);
  EXPECT_EQ(lib.FormFieldTitle(4), u"Group.A");
  EXPECT_EQ(lib.FormFieldValue(4), u"Hello");
  // The signature dictionary's /Contents stands unenciphered; its other strings are read
  // through the encryption.
  const std::string text = Narrow(lib.FormFieldValue(1));
  EXPECT_NE(text.find("/Contents <3082"), std::string::npos) << text;
  EXPECT_NE(text.find("/M (D:20240102030405+01'00')"), std::string::npos) << text;
  ASSERT_EQ(lib.LoadFromBytes(testsupport::ReadFile(Fixture("fields-secret.pdf")), u"secret"), 1);
  EXPECT_EQ(lib.FormFieldCount(), 14);
}

TEST(Building, TiffFilesLoadAsDocumentsWithoutFields) {
  testsupport::ScratchDir dir("pdflib-tiff");
  const auto tiff = dir / "scan.tif";
  // The smallest TIFF: little-endian mark, the number 42, the first directory at offset 8, and
  // there a count of zero entries.
  testsupport::WriteFile(tiff, {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(tiff), 1);
  EXPECT_GT(lib.SelectedDocument(), 0);
  EXPECT_EQ(lib.FormFieldCount(), 0);
  EXPECT_TRUE(lib.SaveToBytes().empty());
}

TEST(Building, BuffersHoldWhatWasAddedUpToTheirSize) {
  pdflib::PdfLibraryBinding lib;
  const int id = lib.instanceId;
  EXPECT_EQ(lib.DPLCreateBuffer(id, -1), nullptr);
  char* buffer = lib.DPLCreateBuffer(id, 4);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(lib.DPLAddToBuffer(id, buffer, "abc", 3), 1);
  // 3 + 2 bytes exceed 4. The refused call must add nothing, or the single byte that follows would
  // no longer fit.
  EXPECT_EQ(lib.DPLAddToBuffer(id, buffer, "de", 2), 0) << "beyond the size";
  EXPECT_EQ(lib.DPLAddToBuffer(id, buffer, "d", 1), 1);
  EXPECT_EQ(lib.DPLAddToBuffer(id, buffer, "abc", -1), 0);
  char other[4] = {};
  EXPECT_EQ(lib.DPLAddToBuffer(id, other, "a", 1), 0) << "not a buffer of the library";
  EXPECT_EQ(lib.DPLReleaseBuffer(id, buffer), 1);
  EXPECT_EQ(lib.DPLReleaseBuffer(id, buffer), 0);
  // A buffer belongs to its instance.
  pdflib::PdfLibraryBinding second;
  char* foreign = second.DPLCreateBuffer(second.instanceId, 8);
  // The refusal must also leave the buffer alone: its owner can still release it afterwards.
  EXPECT_EQ(lib.DPLReleaseBuffer(id, foreign), 0);
  EXPECT_EQ(second.DPLReleaseBuffer(second.instanceId, foreign), 1);
}

}  // namespace
