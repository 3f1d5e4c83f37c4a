#include "platform/winapi/string_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(StringTable, ParsesEntriesEscapesAndComments) {
  int bad = 0;
  auto table = ParseStringTable(
      "# comment\n\n2000\tondrevik Dokmora\tondrevik Dokmora\r\n"
      "2001\t%s failed\\nCause: %s\t%s fehlgeschlagen\\nUrsache: %s\n"
      "7\ta\\tb \\\\ c\tx\n",
      &bad);
  ASSERT_TRUE(table) << "line " << bad;
  ASSERT_EQ(table->size(), 3u);
  EXPECT_EQ(table->at(2001).english, "%s failed\nCause: %s");
  EXPECT_EQ(table->at(2001).german, "%s fehlgeschlagen\nUrsache: %s");
  EXPECT_EQ(table->at(7).english, "a\tb \\ c");
  EXPECT_EQ(table->at(2000).german, "ondrevik Dokmora");  // CR of a CRLF line dropped
}

TEST(StringTable, RejectsMalformedLines) {
  struct Case {
    const char* text;
    int line;
  } cases[] = {
      {"12\tonly english\n", 1}, {"x1\ta\tb\n", 1}, {"1\ta\tb\n1\tc\td\n", 2},  // duplicate id
      {"1\ta\\q\tb\n", 1},                                                      // unknown escape
      {"1\ta\tb\tc\n", 1},                                                      // extra column
      {"\ta\tb\n", 1},
  };
  for (const auto& c : cases) {
    int bad = 0;
    EXPECT_FALSE(ParseStringTable(c.text, &bad)) << c.text;
    EXPECT_EQ(bad, c.line) << c.text;
  }
}

TEST(StringTable, LoadsByIdInTheChosenLanguage) {
  ASSERT_TRUE(InstallStringTable("2000\tProduct\tProdukt\n"));
  SetLanguage(Language::German);
  EXPECT_EQ(LoadString(2000), "Produkt");
  SetLanguage(Language::English);
  EXPECT_EQ(LoadString(2000), "Product");
  EXPECT_EQ(LoadString(2000, Language::German), "Produkt");
  EXPECT_EQ(LoadString(9999), "");
  EXPECT_FALSE(InstallStringTable("broken"));
  EXPECT_EQ(LoadString(2000), "Product");  // a bad table leaves the installed one
}

TEST(StringTable, LanguageFollowsTheLocaleVariables) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    Language expected;
  } cases[] = {
      {"de_DE.UTF-8", nullptr, nullptr, Language::German},
      {nullptr, "de_AT", "en_US", Language::German},
      {nullptr, nullptr, "en_GB.UTF-8", Language::English},
      {"C", nullptr, "de_DE", Language::English},  // LC_ALL wins
      {nullptr, nullptr, nullptr, Language::English},
  };
  for (const auto& c : cases) {
    for (auto [name, value] :
         {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}}) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
    EXPECT_EQ(LanguageFromLocale(), c.expected);
  }
  setenv("LC_ALL", "C.UTF-8", 1);
}

}  // namespace
