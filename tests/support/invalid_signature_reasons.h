#pragma once
// The string that says why a signature is invalid, for each cause that
// tests/fixtures/make_invalid_signatures.py names in its facts.

#include <cstdint>
#include <map>
#include <string>

namespace testsupport {

inline const std::map<std::string, std::uint32_t>& InvalidSignatureReasons() {
  static const std::map<std::string, std::uint32_t> reasons = {
      {"no-value", 2600},           {"unreadable", 2601},
      {"no-signer", 2602},          {"no-certificate", 2603},
      {"certificate", 2604},        {"digest-algorithm", 2605},
      {"no-message-digest", 2607},  {"digest-attribute", 2608},
      {"signature", 2609},          {"signed-digest", 2610},
      {"signature-or-bytes", 2611}, {"no-embedded-digest", 2612},
      {"embedded-digest", 2613},    {"imprint", 2614},
      {"maker-filter", 2615},
  };
  return reasons;
}

}  // namespace testsupport
