#pragma once
// Reads the build's deployment secrets file, so that tests compare with the values this build
// uses without writing any of them down.

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The bytes of entry `name`; empty when the file has no such entry.
std::vector<std::uint8_t> SecretFromFile(const std::string& name);

}  // namespace testsupport
