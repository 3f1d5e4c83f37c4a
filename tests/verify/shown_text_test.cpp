// Texts from a file as a label or a message shows them: whole up to kMostShownCharacters
// characters, a longer one cut there between two characters and ended with "…", in UTF-16 as in
// UTF-8, and a text shortened once is not shortened again.

#include "verify/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "verify/text_convert.h"

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

std::string Repeat(const std::string& unit, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

TEST(ShownText, LongTextsAreCutBetweenCharacters) {
  const std::size_t n = kMostShownCharacters;
  struct Case {
    std::string unit;  // one character, UTF-8: one to four bytes, a surrogate pair in UTF-16
  } cases[] = {{"a"}, {"\xC3\xA9"}, {"\xE2\x82\xAC"}, {"\xF0\x9F\x96\x8A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    const std::string fits = Repeat(c.unit, n);
    const std::string longer = fits + c.unit;
    const std::string huge = fits + Repeat("x", std::size_t{4} << 20);
    EXPECT_EQ(ShownText(fits), fits);
    EXPECT_EQ(ShownText(longer), fits + kEllipsis);
    EXPECT_EQ(ShownText(huge), fits + kEllipsis);
    EXPECT_EQ(ShownText(Utf8ToUtf16(fits)), Utf8ToUtf16(fits));
    EXPECT_EQ(ShownText(Utf8ToUtf16(longer)), Utf8ToUtf16(fits + kEllipsis));
    EXPECT_EQ(ShownText(Utf8ToUtf16(huge)), Utf8ToUtf16(fits + kEllipsis));
    // Shortened once, the text stays as it is.
    EXPECT_EQ(ShownText(ShownText(huge)), ShownText(huge));
    EXPECT_EQ(ShownText(ShownText(Utf8ToUtf16(huge))), ShownText(Utf8ToUtf16(huge)));
  }
  EXPECT_EQ(ShownText(std::string()), "");
  EXPECT_EQ(ShownText(std::u16string()), u"");
}

}  // namespace
