// The verifier's text conversions where a shortcut must read as the long way round: UTF-8 made
// well-formed in place reads as its UTF-16 reading did, and a PDF text string read straight to
// UTF-16 as it read through UTF-8.

#include "verify/text_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "verify/pdf/pdf_object.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

std::string_view View(const Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(TextConvert, WellFormedUtf8ReadsAsTheUtf16OfTheText) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"ASCII beyond a word", "<ContentSignature Name=\"plain text\"/>"},
      {"two, three and four bytes", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x96\x8A"},
      {"U+FFFD written out",
       "a\xEF\xBF\xBD"
       "b"},
      {"a stray continuation byte", "abcdefgh\x80ijklmnop"},
      {"a lead byte without its continuation", "\xC3(x)"},
      {"cut short at the end", "abc\xE2\x82"},
      {"an overlong form", "\xC0\xAF\xE0\x80\xAF"},
      {"a surrogate", "x\xED\xA0\x80y"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80"},
      {"five- and six-byte leads", "\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80"},
      {"bytes no UTF-8 has", "\xFE\xFF\xFF\xFE"},
      {"malformed among ASCII words", std::string(20, 'a') + "\xFF" + std::string(20, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes text = Of(c.text);
    MakeWellFormedUtf8(text);
    EXPECT_EQ(Utf8ToUtf16(View(text)), Utf8ToUtf16(c.text));
    // Well-formed now: read and written again, it is itself.
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(View(text))), std::string(View(text)));
  }
  // Text that is well-formed already stays where it is.
  Bytes plain = Of("<ContentSignature Name=\"M\xC3\xBCller\"/>");
  const std::uint8_t* before = plain.data();
  MakeWellFormedUtf8(plain);
  EXPECT_EQ(plain.data(), before);
  EXPECT_EQ(View(plain), "<ContentSignature Name=\"M\xC3\xBCller\"/>");
}

TEST(TextConvert, APdfTextStringReadsAsItsUtf8Reading) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  using namespace std::string_literals;
  const std::vector<std::string> strings = {
      ""s,
      everyByte,
      "\xFE\xFF\x00M\x00\xFC\xD8\x3D\xDE\x0A"s,  // UTF-16BE with a surrogate pair
      "\xFE\xFF\xD8\x3D\x00x\xDE\x0A\x00y"s,     // surrogates unpaired
      // A language mark (ESC, "de", ESC) and an odd byte at the end.
      "\xFE\xFF\x00"
      "a\x00\x1B\x00"
      "d\x00"
      "e\x00\x1B\x00"
      "b\x00"s,
      "\xFE\xFF\x00\x1B\x00"
      "a"s,                                      // an ESC that nothing closes
      "\xEF\xBB\xBFM\xC3\xBC\xFF\xED\xA0\x80"s,  // UTF-8 with malformed parts
      "\xFE"s,
  };
  for (const std::string& bytes : strings) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(PdfTextStringToUtf16(bytes), Utf8ToUtf16(PdfTextToUtf8(bytes)));
  }
}

}  // namespace
