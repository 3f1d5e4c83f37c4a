// sdbtool: a developer's tool for .sdb sign-data files.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/sdbtool/commands.h"

namespace {

constexpr const char* kHelp = R"(usage:
  sdbtool dump FILE.sdb
  sdbtool gen [options] POINTS OUT.sdb
  sdbtool --help

dump   prints the header of a sign-data blob, one field per line as "name: value", the
       number of points as "points: N", then one line per point as
       "index x y pressure time" - the points as the analyser's parse yields them (payload
       deciphered and inflated, times from 0, backward and late points dropped).

gen    writes a blob from a point list. POINTS is a text file ("-" for standard input) with
       one point per line, "x y pressure time" as integers; blank lines and lines starting
       with '#' are ignored. Pressure 0 marks a pen-up point (point 0 is always written as
       one). Points at (0, 0) are refused, as readers do not count them.
       Options (defaults in brackets):
         --version N        payload record form: 8 (x y), 9 (x y p), 10 (x y p t) [10]
         --flags N          header flags, decimal or 0x hex [0x0200]; 0x0200 compresses the
                            payload with zlib, 0x0008 enciphers it with the built-in
                            sign-data key (after compressing); other bits are only stored
         --device-type N    pad device type; also decides the header's maximum pressure [6]
         --x-resolution N   [1000]     --y-resolution N   [1000]
         --pad-width N      [2150]     --pad-height N     [1700]
         --time-step N      milliseconds between samples [4]

Errors are reported as one line on standard error, with exit status 1.
)";

}  // namespace

int main(int argc, char** argv) {
  try {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return sdbtool::Fail("missing command (try sdbtool --help)");
    const std::string command = args.front();
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (command == "dump") return sdbtool::Dump(args);
    if (command == "gen") return sdbtool::Gen(args);
    return sdbtool::Fail("unknown command \"" + command + "\" (try sdbtool --help)");
  } catch (const std::exception& e) {
    return sdbtool::Fail(e.what());
  }
}
