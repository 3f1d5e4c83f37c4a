#pragma once
// The content-signed documents of tests/fixtures/make_content_signing.py, made once per build
// from the key files of make_key_files.py (KeyDir()), and what the tests read from them.

#include <filesystem>
#include <map>
#include <string>

namespace keytest {

// The generator's output folder: NAME.pdf, NAME.TITLE.sdb, NAME.TITLE.txt and padmakers/.
const std::filesystem::path& ContentSigningDir();

inline std::filesystem::path ContentSigned(const std::string& name) {
  return ContentSigningDir() / (name + ".pdf");
}

// The facts the generator noted for a field (NAME.TITLE.txt).
std::map<std::string, std::string> FieldFacts(const std::string& document,
                                              const std::string& title);

}  // namespace keytest
