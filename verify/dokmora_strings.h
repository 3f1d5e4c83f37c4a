#pragma once
// The verifier's string table text (res/dokmora/strings.txt), compiled in by the
// dokmora_strings target. The program installs it at start: InstallStringTable({kDokmoraStrings,
// kDokmoraStringsSize}).

#include <cstddef>

extern const char kDokmoraStrings[];
extern const std::size_t kDokmoraStringsSize;
