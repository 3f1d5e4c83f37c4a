#pragma once
// The subcommands of sdbtool. Each returns the process exit status; errors are reported as one
// line on standard error.

#include <string>
#include <vector>

namespace sdbtool {

int Dump(const std::vector<std::string>& args);
int Gen(const std::vector<std::string>& args);

// Prints "sdbtool: <message>" on standard error and returns 1.
int Fail(const std::string& message);

}  // namespace sdbtool
