#pragma once
// The content-signed documents of tests/fixtures/make_content_signing.py, made once per build
// from the key files of make_key_files.py (KeyDir()), and what the tests read from them.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace keytest {

// The generator's output folder: NAME.pdf, NAME.TITLE.sdb, NAME.TITLE.txt and padmakers/.
const std::filesystem::path& ContentSigningDir();

inline std::filesystem::path ContentSigned(const std::string& name) {
  return ContentSigningDir() / (name + ".pdf");
}

// The facts the generator noted for a field (NAME.TITLE.txt).
std::map<std::string, std::string> FieldFacts(const std::string& document,
                                              const std::string& title);

// Documents a forger makes from the honest ones with a script of tests/fixtures (it takes the
// honest folder and its output folder, and writes NAME.pdf, NAME.txt with its facts, and
// forgeries.txt naming each NAME), made once per build under the fixture root `root`.
class ForgedFromHonest {
 public:
  ForgedFromHonest(const std::string& root, const std::string& script);

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path file(const std::string& name) const { return dir_ / (name + ".pdf"); }
  // The names forgeries.txt lists, in its order.
  std::vector<std::string> names() const;
  std::map<std::string, std::string> facts(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace keytest
