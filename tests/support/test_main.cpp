// Common main of the test programs: English texts whatever the machine's locale.

#include <gtest/gtest.h>

#include "platform/winapi/string_table.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  SetLanguage(Language::English);
  return RUN_ALL_TESTS();
}
