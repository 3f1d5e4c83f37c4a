#include "platform/winapi/format_text.h"

#include <gtest/gtest.h>

TEST(FormatText, FormatsEachConversionByItsArgument) {
  struct Case {
    std::string expected;
    std::string actual;
  } cases[] = {
      {"CryptHashData failed with error 0x80090016 in _Hash_\nCause: x",
       FormatText("%s failed with error 0x%X in %s\nCause: %s",
                  {"CryptHashData", 0x80090016u, "_Hash_", "x"})},
      {"0x80004005",
       FormatText("0x%X", {static_cast<int>(0x80004005u)})},  // negative HRESULT as 32 bits
      {"contract.pdf_007.sdb", FormatText("%s_%03d.sdb", {"contract.pdf", 7})},
      {"100%", FormatText("%d%%", {100})},
      {"Match: 05 Percent", FormatText("Match: %02d Percent", {5})},
      {"-12|  ab|1.50", FormatText("%i|%4s|%.2f", {-12, "ab", 1.5})},
      {"%n ignored: ", FormatText("%%n ignored: %n", {})},  // no argument: nothing, never a write
      {"a 5", FormatText("%s %s", {"a", 5})},               // number given for %s
      {"x", FormatText("%d", {"x"})},                       // text given for %d
      {"7 ", FormatText("%I64d %ls", {7LL})},               // length modifiers, missing argument
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}
