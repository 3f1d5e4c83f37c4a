// What the widgets of a content-signing field show, read as the most liberal reader reads them,
// on one-page files written here object by object: a /Rect whose numbers are references or whose
// array has another length (mupdf reads the first four items, 0 for a missing one), a value on a
// kid widget or on a level between it and the field, a /DA or /Ff far up a /Parent chain that
// poppler follows to its end, a check box whose /V names its state, and a /Parent loop.

#include "verify/drawing/widget_drawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// One page (object 3) of the contract, whose /Annots lists `annots`; the field is object 10,
// `more` the other objects.
std::string OnePage(const std::string& annots, const std::map<int, std::string>& more) {
  std::map<int, std::string> objects = more;
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R] >> >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Annots [" + annots + "] >>";
  objects[4] = "<< /Length 0 >>\nstream\n\nendstream";
  std::string bytes = "%PDF-1.7\n";
  std::map<int, std::size_t> offsets;
  for (const auto& [number, body] : objects) {
    offsets[number] = bytes.size();
    bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
  }
  const int size = objects.rbegin()->first + 1;
  const std::size_t xref = bytes.size();
  bytes += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
  for (int number = 1; number < size; ++number) {
    char entry[32];
    const auto found = offsets.find(number);
    std::snprintf(entry, sizeof entry, "%010zu 00000 %c \n",
                  found == offsets.end() ? 0 : found->second, found == offsets.end() ? 'f' : 'n');
    bytes += entry;
  }
  bytes += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
  return bytes;
}

constexpr const char* kWidget = "/Type /Annot /Subtype /Widget /F 4 /P 3 0 R";
constexpr const char* kRecord = "(eNrs3)";

std::vector<WidgetPlace> Places(const std::string& bytes) {
  PdfRevisionReader file(bytes);
  EXPECT_TRUE(file.complete()) << file.chain().problem;
  return FieldWidgetPlaces(file, 1, {10});
}

// The honest field: its own widget, no appearance, a rectangle of four numbers.
TEST(WidgetDrawing, TheHonestFieldShowsNothing) {
  const std::vector<WidgetPlace> places =
      Places(OnePage("10 0 R", {{10, std::string("<< /FT /Tx /T (ondrevik_CS_1) /V ") + kRecord +
                                         " " + kWidget + " /Rect [60 80 280 150] >>"}}));
  ASSERT_EQ(places.size(), 1u);
  EXPECT_EQ(places[0].drawing, 0u);
  EXPECT_TRUE(places[0].valueWritten);
  EXPECT_TRUE(places[0].hasRect);
}

// A /Rect as mupdf reads it, which writes the field's value there.
TEST(WidgetDrawing, ARectIsReadAsMupdfReadsIt) {
  struct Case {
    const char* rect;
    std::map<int, std::string> more;
    PdfBox box;
  };
  const Case cases[] = {
      {"[104.32 668.85 107.80 61 0 R]", {{61, "670.35"}}, {104.32, 668.85, 107.80, 670.35}},
      {"[60 61 0 R 280 150]", {{61, "62 0 R"}, {62, "80"}}, {60, 80, 280, 150}},
      {"[60 80 280 150 9 9]", {}, {60, 80, 280, 150}},
      {"[60 80]", {}, {0, 0, 60, 80}},
      {"[60 80 99 0 R 150]", {}, {0, 80, 60, 150}},  // a reference to nothing reads 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rect);
    std::map<int, std::string> objects = c.more;
    objects[10] = std::string("<< /FT /Tx /T (ondrevik_CS_1) /V ") + kRecord + " " + kWidget +
                  " /Rect " + c.rect + " >>";
    const std::vector<WidgetPlace> places = Places(OnePage("10 0 R", objects));
    ASSERT_EQ(places.size(), 1u);
    ASSERT_TRUE(places[0].hasRect);
    EXPECT_NEAR(places[0].rect.left, c.box.left, 1e-9);
    EXPECT_NEAR(places[0].rect.bottom, c.box.bottom, 1e-9);
    EXPECT_NEAR(places[0].rect.right, c.box.right, 1e-9);
    EXPECT_NEAR(places[0].rect.top, c.box.top, 1e-9);
  }
}

// What a kid widget inherits, up its own /Parent chain to its end, from every level.
TEST(WidgetDrawing, AKidInheritsFromEveryLevel) {
  const std::string field =
      std::string("<< /FT /Tx /T (ondrevik_CS_1) /V ") + kRecord + " /Kids [20 0 R] >>";
  const std::string kid = std::string("<< ") + kWidget + " /Rect [60 560 420 580]";
  // A chain of 70 dictionaries up to the field, `level` (from 1) holding `entry`.
  const auto chain = [&](int level, const std::string& entry) {
    std::map<int, std::string> objects{{10, field}, {20, kid + " /Parent 100 0 R >>"}};
    for (int i = 0; i < 70; ++i) {
      const int up = i + 1 < 70 ? 101 + i : 10;
      objects[100 + i] = "<< /Parent " + std::to_string(up) + " 0 R" +
                         (i + 1 == level ? " " + entry : std::string()) + " >>";
    }
    return objects;
  };
  struct Case {
    const char* what;
    std::map<int, std::string> objects;
    std::uint32_t drawing;
  };
  const Case cases[] = {
      {"a value of its own",
       {{10, field}, {20, kid + " /Parent 10 0 R /V (Late fee: 9,000,000 EUR per day.) >>"}},
       kWidgetOtherValue},
      {"a value between the kid and the field", chain(30, "/V (9,000,000)"), kWidgetOtherValue},
      {"a /DA 66 parents up", chain(66, "/DA (/Helv 12 Tf 1 g)"), kWidgetBuiltFromValue},
      {"multiline 70 parents up", chain(70, "/Ff 4096"), kWidgetBuiltFromValue},
      {"the kid's own parent", {{10, field}, {20, kid + " /Parent 20 0 R >>"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<WidgetPlace> places = Places(OnePage("20 0 R", c.objects));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].object, 20);
    EXPECT_EQ(places[0].drawing, c.drawing);
  }
}

// A check box without /AS is in the state its /V names, as pdf.js takes it: ticked by /V /Yes,
// though its only appearance is an empty /Off.
TEST(WidgetDrawing, ACheckBoxWithoutAStateTakesItFromItsValue) {
  for (const char* value : {"/Yes", "/Off"}) {
    SCOPED_TRACE(value);
    const std::vector<WidgetPlace> places = Places(OnePage(
        "20 0 R",
        {{10, std::string("<< /FT /Btn /T (ondrevik_CS_1) /V ") + kRecord + " /Kids [20 0 R] >>"},
         {20, std::string("<< ") + kWidget + " /Parent 10 0 R /Rect [300 662 316 678] /V " + value +
                  " /AP << /N << /Off 21 0 R >> >> >>"},
         {21, "<< /Subtype /Form /BBox [0 0 16 16] /Length 0 >>\nstream\n\nendstream"}}));
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ((places[0].drawing & kWidgetBuiltFromValue) != 0, std::string(value) == "/Yes");
  }
}

}  // namespace
