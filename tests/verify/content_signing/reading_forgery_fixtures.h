#pragma once
// Forgeries of content-signed documents that live between the readers of one file: our
// revision reader, qpdf and poppler (tests/fixtures/make_reading_forgeries.py), made once per
// build from the honest documents of ContentSigningDir().

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keytest {

// make_reading_forgeries.py's output: NAME.pdf, NAME.txt, and forgeries.txt naming each NAME.
const std::filesystem::path& ReadingForgeryDir();

inline std::filesystem::path ReadingForgery(const std::string& name) {
  return ReadingForgeryDir() / (name + ".pdf");
}

// The names forgeries.txt lists, in its order.
std::vector<std::string> ReadingForgeryNames();

// The facts the generator noted for a forgery (NAME.txt): its source, cause, the objects that
// matter, the text poppler shows of the forged page and what qpdf and poppler said of it.
std::map<std::string, std::string> ReadingForgeryFacts(const std::string& name);

}  // namespace keytest
