#pragma once
// Content-signed documents whose record's update holds bytes its cross-reference section does
// not explain, and honest ones whose record's update a real tool wrote
// (tests/fixtures/make_update_byte_forgeries.py), made once per build from the honest documents
// of ContentSigningDir().

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keytest {

// make_update_byte_forgeries.py's output: NAME.pdf and NAME.txt each, forgeries.txt and
// honest.txt naming them.
const std::filesystem::path& UpdateByteForgeryDir();

inline std::filesystem::path UpdateByteForgery(const std::string& name) {
  return UpdateByteForgeryDir() / (name + ".pdf");
}

// The names forgeries.txt (or, for `honest`, honest.txt) lists, in its order.
std::vector<std::string> UpdateByteForgeryNames(bool honest = false);

// The facts the generator noted for a file (NAME.txt).
std::map<std::string, std::string> UpdateByteForgeryFacts(const std::string& name);

}  // namespace keytest
