/*
 * Runs generator scripts to make signed and forged test documents, then reads their side files
 * back as name lists and key-value facts. Forging draws on the honest folder, so asking for
 * forgeries also brings the honest set into being first.
 */
#include "tests/verify/content_signing/content_signing_fixtures.h"

#include <fstream>
#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/keys/key_fixtures.h"

namespace keytest {

const std::filesystem::path& ContentSigningDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished, so none sees a half-made folder; if
  // the lambda throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    const std::filesystem::path keys = KeyDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "content-signing";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_content_signing.py", {keys.string(), folder.string()}}});
  });
  return folder;
}

std::map<std::string, std::string> FieldFacts(const std::string& document,
                                              const std::string& title) {
  return ReadItems(ContentSigningDir() / (document + "." + title + ".txt"));
}

ForgedFromHonest::ForgedFromHonest(const std::string& root, const std::string& script) {
  // The forger works from the honest files, which must exist first.
  const std::filesystem::path honest = ContentSigningDir();
  const std::filesystem::path folder = std::filesystem::path(testpaths::kFixtureDir) / root;
  dir_ = folder / "documents";
  // No once_flag guards this call, so every construction reaches MakeOnce, with `folder` as the
  // root to make.
  testsupport::MakeOnce(folder, {{script, {honest.string(), dir_.string()}}});
}

std::vector<std::string> ForgedFromHonest::names() const {
  std::vector<std::string> names;
  std::ifstream in(dir_ / "forgeries.txt");
  // A list that cannot be opened ends the loop at once and yields an empty vector.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

std::map<std::string, std::string> ForgedFromHonest::facts(const std::string& name) const {
  return ReadItems(dir_ / (name + ".txt"));
}

}  // namespace keytest
