#include "tests/keys/content_signing_fixtures.h"

#include <mutex>

#include "support/test_paths.h"
#include "tests/keys/key_fixtures.h"
#include "tests/support/test_support.h"

namespace keytest {

const std::filesystem::path& ContentSigningDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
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

}  // namespace keytest
