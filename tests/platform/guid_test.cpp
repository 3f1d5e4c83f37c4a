#include "platform/winapi/guid.h"

#include <gtest/gtest.h>

TEST(Guid, RoundTripsTheRegistryForm) {
  constexpr Guid g = Guid::FromString("{308293d8-52B0-49B3-9191-0DE86E87E71F}");
  static_assert(g.bytes[0] == 0x30 && g.bytes[15] == 0x1F);
  EXPECT_EQ(g.ToString(), "{308293D8-52B0-49B3-9191-0DE86E87E71F}");
  EXPECT_NE(g, Guid::FromString("{308293D8-52B0-49B3-9191-0DE86E87E710}"));
}

TEST(Guid, RejectsMalformedText) {
  for (const char* text :
       {"", "{308293D8-52B0-49B3-9191-0DE86E87E71F", "{308293D8052B0-49B3-9191-0DE86E87E71F}",
        "{308293D8-52B0-49B3-9191-0DE86E87E71G}"}) {
    EXPECT_THROW(Guid::FromString(text), std::invalid_argument) << text;
  }
}
