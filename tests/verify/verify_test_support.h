#pragma once
// Shared by the verification tests: installs the verifier's string table once.

#include <string_view>

#include "platform/winapi/string_table.h"
#include "verify/dokmora_strings.h"

namespace verifytest {

inline void InstallDokmoraStrings() {
  static const bool installed =
      InstallStringTable(std::string_view(kDokmoraStrings, kDokmoraStringsSize));
  (void)installed;
}

}  // namespace verifytest
