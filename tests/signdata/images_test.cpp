// The record's rendered bitmaps and images: sizes, pixels, bitmap files read by QImage, TIFF
// images checked by libtiff's tiffinfo and ImageMagick.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <string>
#include <vector>

#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "signdata/raw_data.h"
#include "tests/signdata/signdata_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;
using testsupport::RunCommand;
using testsupport::ShellQuote;

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "signdata_image_tests";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = new QGuiApplication(argc, argv);  // never torn down at exit
  return *app;
}

class Images : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  testsupport::ScratchDir dir{"signdata-images"};
};

// A signature 2,000 wide and 500 high in the lower part of its box: a stroke along the bottom
// and a short one up to the top right corner.
Points WideSignature() {
  Points points;
  for (int i = 0; i <= 400; ++i) points.push_back(P(1000 + 5 * i, 1500, i == 0 ? 0 : 300, 4u * i));
  points.push_back(P(2900, 1100, 0, 2000));
  points.push_back(P(3000, 1000, 300, 2004));
  return points;
}

int BlackPixels(const dib::Bitmap& bitmap, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) n += bitmap.IsBlack(x, y) ? 1 : 0;
  }
  return n;
}

std::string Shell(const std::string& command) {
  std::string output;
  EXPECT_EQ(RunCommand(command + " 2>&1", &output), 0) << command << "\n" << output;
  return output;
}

TEST_F(Images, SignatureBitmapKeepsTheAspect) {
  CRawData record;
  ASSERT_TRUE(record.SetPoints(WideSignature()));
  Rect32 data;
  const auto bitmap = record.SignatureBitmap(data, false, 36);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(data, (Rect32{1000, 1000, 3000, 1500}));
  EXPECT_EQ(bitmap->width, 768);
  EXPECT_EQ(bitmap->height, 192);
  // The bottom stroke runs along the lowest rows, nothing in the top left corner.
  EXPECT_GT(BlackPixels(*bitmap, 0, 185, 768, 192), 500);
  EXPECT_EQ(BlackPixels(*bitmap, 0, 0, 300, 100), 0);

  // With the timestamp, its text appears at (8, 8).
  const auto stamped = record.SignatureBitmap(data, true, 12);
  ASSERT_TRUE(stamped);
  EXPECT_GT(BlackPixels(*stamped, 8, 8, 300, 40), 20);
  EXPECT_EQ(BlackPixels(*stamped, 0, 0, 8, 8), 0);
}

// A bitmap of each depth written as a bitmap file, read by QImage.
TEST_F(Images, BitmapFilesOfEveryDepthLoadInQImage) {
  CRawData record;
  ASSERT_TRUE(record.SetPoints(WideSignature()));
  Rect32 data;
  const auto mono = *record.SignatureBitmap(data, false, 36);
  struct Case {
    std::uint16_t bits;
    QRgb ink;
  } cases[] = {{1, qRgb(0, 0, 0)},
               {4, qRgb(0, 0, 255)},
               {8, qRgb(0, 128, 0)},
               {24, qRgb(200, 10, 20)},
               {32, qRgb(1, 2, 3)}};
  for (const auto& c : cases) {
    // The signature's black pixels in the ink colour on white, 101 wide (odd: padded rows).
    dib::Bitmap b;
    b.width = 101;
    b.height = 60;
    b.bitsPerPixel = c.bits;
    b.bits.assign(b.Stride() * 60, 0);
    if (c.bits <= 8) {
      b.colours.assign(std::size_t{1} << c.bits, dib::kWhite);
      b.colours[1] = {static_cast<std::uint8_t>(qBlue(c.ink)),
                      static_cast<std::uint8_t>(qGreen(c.ink)),
                      static_cast<std::uint8_t>(qRed(c.ink)), 0};
    }
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 101; ++x) {
        const bool ink = mono.IsBlack(x * 7, y * 3);
        std::uint8_t* row = b.bits.data() + static_cast<std::size_t>(y) * b.Stride();
        if (c.bits >= 24) {
          std::uint8_t* p = row + x * (c.bits / 8);
          p[0] = ink ? static_cast<std::uint8_t>(qBlue(c.ink)) : 255;
          p[1] = ink ? static_cast<std::uint8_t>(qGreen(c.ink)) : 255;
          p[2] = ink ? static_cast<std::uint8_t>(qRed(c.ink)) : 255;
        } else if (ink) {
          const std::size_t bit = static_cast<std::size_t>(x) * c.bits;
          row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | 1u << (8 - c.bits - bit % 8));
        }
      }
    }
    const auto dibBytes = CRawData::BitmapToDib(b);
    ASSERT_TRUE(dibBytes);
    const auto path = dir / ("depth" + std::to_string(c.bits) + ".bmp");
    ASSERT_EQ(CRawData::WriteBmpFile(*dibBytes, path), S_OK);
    QImage image(QString::fromStdString(path.string()));
    ASSERT_FALSE(image.isNull()) << c.bits;
    EXPECT_EQ(image.size(), QSize(101, 60));
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 101; ++x) {
        const QRgb expected = mono.IsBlack(x * 7, y * 3) ? c.ink : qRgb(255, 255, 255);
        ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF)
            << c.bits << " bits at " << x << ", " << y;
      }
    }
    // ImageMagick reads the same file.
    EXPECT_EQ(Shell("identify -format '%w %h' " + ShellQuote(path.string())), "101 60");
  }
}

// Writes `image` and checks it with tiffinfo; the width and height of its page.
std::pair<int, int> CheckTiff(const std::filesystem::path& path,
                              const std::vector<std::uint8_t>& image) {
  testsupport::WriteFile(path, image);
  const std::string info = Shell("tiffinfo " + ShellQuote(path.string()));
  EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
  EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
  // ImageMagick finds ink on the page.
  const std::string mean =
      Shell("convert " + ShellQuote(path.string()) + " -format '%[fx:mean]' info:");
  EXPECT_LT(std::stod(mean), 1.0) << path;
  const std::string size = Shell("identify -format '%w %h' " + ShellQuote(path.string()));
  int width = 0, height = 0;
  std::sscanf(size.c_str(), "%d %d", &width, &height);
  return {width, height};
}

TEST_F(Images, EveryImagePassesTiffinfo) {
  CRawData record;
  ASSERT_TRUE(record.SetPoints(WideSignature()));
  ASSERT_NE(record.GetTiffComponent(), nullptr);
  Rect32 data;
  const int count = record.GetCount();
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> image;
    std::pair<int, int> size;
  };
  Rect32 x, y, pressure;
  record.GetXRect(x, false);
  record.GetYRect(y, false);
  record.GetPressureRect(pressure);
  const Case cases[] = {
      {"signature", record.SignatureImage(data, false), {768, 192}},
      {"x", record.CreateXImage(data), {768, static_cast<int>(x.Height() * 768 / count)}},
      {"y", record.CreateYImage(data), {768, static_cast<int>(y.Height() * 768 / count)}},
      {"pressure",
       record.CreatePressureImage(data),
       {768, std::max(1, static_cast<int>(pressure.Height() * 768 / count))}},
      {"velocity", record.CreateVelocityImage(data), {1536, 768}},
      {"natural", record.CreateNaturalSizeImage(data), {2000, 500}},
      {"xy", record.CreateXYImage(data, true), {768, 0}},
      {"xy velocity", record.CreateXYVelocityImage(data, false), {768, 0}},
      {"overview", record.CreateOverviewImage(data), {768, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.image) << c.name;
    const auto size = CheckTiff(dir / (std::string(c.name) + ".tif"), *c.image);
    EXPECT_EQ(size.first, c.size.first) << c.name;
    if (c.size.second > 0) {
      EXPECT_EQ(size.second, c.size.second) << c.name;
    }
    // The component reads its own image back into the same bitmap size.
    dib::Bitmap back;
    ASSERT_EQ(record.CallTiffOperation16(*c.image, &back), S_OK) << c.name;
    EXPECT_EQ(back.width, size.first);
    EXPECT_EQ(back.height, size.second);
  }
}

// The image back from the component as a bitmap.
dib::Bitmap Decoded(const CRawData& record, const std::vector<std::uint8_t>& image) {
  dib::Bitmap bitmap;
  EXPECT_EQ(record.CallTiffOperation16(image, &bitmap), S_OK);
  return bitmap;
}

// The overview spans the pad from its origin to the signature's right and bottom edges. A
// signature near the top of the pad keeps its height: the top edge alone would squeeze the
// picture into a few rows.
TEST_F(Images, OverviewIsAsHighAsTheSignaturesBottomEdge) {
  Points points;
  for (int i = 0; i <= 300; ++i) {
    points.push_back(P(200 + 6 * i, 30 + (i % 50) * 10, i == 0 ? 0 : 300, 4u * i));
  }
  CRawData record;
  ASSERT_TRUE(record.SetPoints(points));
  Rect32 bounds;
  const auto image = record.CreateOverviewImage(bounds);
  ASSERT_TRUE(image);
  Rect32 box;
  record.GetBoundingRect(box);
  EXPECT_EQ(bounds, box);
  const double scale = 768 / (static_cast<double>(box.right) + 0.001);
  const dib::Bitmap bitmap = Decoded(record, *image);
  EXPECT_EQ(bitmap.width, (static_cast<int>(box.right * scale) + 15) / 16 * 16);
  EXPECT_EQ(bitmap.height, std::max(8, static_cast<int>(box.bottom * scale)));
  EXPECT_GT(bitmap.height, 4 * std::max(8, static_cast<int>(box.top * scale)));
  // The signature's lowest strokes reach the bottom quarter.
  EXPECT_GT(BlackPixels(bitmap, 0, bitmap.height * 3 / 4, bitmap.width, bitmap.height), 50);
}

// x and y over the points: the axis with the larger range fills the height, the other is drawn
// into the height times the ratio of the ranges, below 1, whichever axis is the shorter one.
// Divided by that ratio it would run off the picture.
TEST_F(Images, XYImageDrawsTheShorterAxisIntoItsShareOfTheHeight) {
  for (bool xShorter : {true, false}) {
    SCOPED_TRACE(xShorter);
    // One stroke: the shorter axis rises steadily by 100, the longer one falls by 800.
    Points points;
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
      const std::int32_t rising = 1000 + i * 100 / (kCount - 1);
      const std::int32_t falling = 2000 - i * 800 / (kCount - 1);
      points.push_back(
          P(xShorter ? rising : falling, xShorter ? falling : rising, i == 0 ? 0 : 300, 4u * i));
    }
    CRawData record;
    ASSERT_TRUE(record.SetPoints(points));
    Rect32 x, y, data;
    record.GetXRect(x, false);
    record.GetYRect(y, false);
    const auto image = record.CreateXYImage(data, false);
    ASSERT_TRUE(image);
    const dib::Bitmap bitmap = Decoded(record, *image);
    ASSERT_GT(bitmap.height, 100);
    const double shorter = xShorter ? x.Height() : y.Height();
    const double longer = xShorter ? y.Height() : x.Height();
    const double ratio = (shorter + 0.001) / (longer + 0.001);
    ASSERT_LT(ratio, 0.2);
    const int end = static_cast<int>(bitmap.height * ratio);
    // The shorter axis ends at the right edge on the last row of its share; the longer one ends
    // at the top. Nothing else reaches the lower right corner.
    const int right = bitmap.width - 2 * bitmap.width / kCount - 2;
    EXPECT_GT(BlackPixels(bitmap, right, end - 3, bitmap.width, end + 4), 0);
    EXPECT_GT(BlackPixels(bitmap, right, 0, bitmap.width, 4), 0);
    EXPECT_EQ(BlackPixels(bitmap, right, end + 8, bitmap.width, bitmap.height), 0);
  }
}

TEST_F(Images, ScaledImageNeeds32PenDownPointsAndOnlyReduces) {
  CRawData small;
  Points points = WideSignature();
  points.resize(31);  // point 0 counts with the pen-down points
  ASSERT_TRUE(small.SetPoints(points));
  ASSERT_EQ(small.GetPenDownCount(), 31);
  Rect32 data;
  EXPECT_FALSE(small.CreateScaledImage(data, 1, 2));

  CRawData record;
  ASSERT_TRUE(record.SetPoints(WideSignature()));
  EXPECT_FALSE(record.CreateScaledImage(data, 2, 1));  // would enlarge
  EXPECT_FALSE(record.CreateScaledImage(data, 1, 0));
  const auto image = record.CreateScaledImage(data, 1, 4);
  ASSERT_TRUE(image);
  EXPECT_EQ(CheckTiff(dir / "scaled.tif", *image), (std::pair<int, int>{512, 125}));
  // The numerator is the image's resolution.
  EXPECT_NE(Shell("tiffinfo " + ShellQuote((dir / "scaled.tif").string())).find("Resolution: 1, 1"),
            std::string::npos);
}

TEST_F(Images, NothingForEmptyRecordsOrWithoutTheComponent) {
  CRawData empty;
  Rect32 data;
  EXPECT_FALSE(empty.SignatureBitmap(data, false, 36));
  EXPECT_FALSE(empty.CreateXImage(data));
  EXPECT_FALSE(empty.CreateOverviewImage(data));

  components::RegisterFactory(components::kClsidGrennix,
                              [] { return std::unique_ptr<components::IComponent>(); });
  CRawData record;
  components::RegisterFactory(components::kClsidGrennix, {});
  ASSERT_TRUE(record.SetPoints(WideSignature()));
  EXPECT_TRUE(record.SignatureBitmap(data, false, 36));  // a bitmap needs no component
  EXPECT_FALSE(record.SignatureImage(data, false));
  EXPECT_FALSE(record.CreateVelocityImage(data));
}

}  // namespace
