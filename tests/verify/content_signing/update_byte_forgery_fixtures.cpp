/*
 * Makes the update-byte documents from the honest content-signed ones on first use, then reads the
 * generator's name lists and per-file notes from the same folder.
 */
#include "tests/verify/content_signing/update_byte_forgery_fixtures.h"

#include <fstream>
#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"

namespace keytest {

const std::filesystem::path& UpdateByteForgeryDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  // `folder` has static storage, so the lambda reaches it without a capture and the returned
  // reference outlives the call.
  std::call_once(once, [] {
    // The forger works from the honest files, which must exist first.
    const std::filesystem::path honest = ContentSigningDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "update-byte-forgeries";
    folder = root / "documents";
    testsupport::MakeOnce(root,
                          {{"make_update_byte_forgeries.py", {honest.string(), folder.string()}}});
  });
  return folder;
}

std::vector<std::string> UpdateByteForgeryNames(bool honest) {
  std::vector<std::string> names;
  std::ifstream in(UpdateByteForgeryDir() / (honest ? "honest.txt" : "forgeries.txt"));
  // Blank lines are dropped so that no name comes out empty; a list that cannot be opened gives an
  // empty vector, not an error.
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) names.push_back(line);
  }
  return names;
}

std::map<std::string, std::string> UpdateByteForgeryFacts(const std::string& name) {
  return ReadItems(UpdateByteForgeryDir() / (name + ".txt"));
}

}  // namespace keytest
