/*
 * Runs two generator scripts the first time either folder or a forgery's facts are asked for, and
 * keeps both output folders in one shared static that the accessors read.
 */
#include "tests/verify/content_signing/forgery_fixtures.h"

#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"

namespace keytest {

namespace {

struct Folders {
  std::filesystem::path signedFields;
  std::filesystem::path forgeries;
};

const Folders& Made() {
  static Folders folders;
  static std::once_flag once;
  // The flag lets one thread fill the static while others wait, so the folders behind the returned
  // references do not change afterwards.
  std::call_once(once, [] {
    // The forger works from the honest files, which must exist first.
    const std::filesystem::path honest = ContentSigningDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "update-forgeries";
    folders.signedFields = root / "signed";
    folders.forgeries = root / "documents";
    // Order matters: the second script takes the folder that the first one fills as its input.
    testsupport::MakeOnce(
        root, {{"make_signed_field_documents.py", {folders.signedFields.string()}},
               {"make_update_forgeries.py",
                {honest.string(), folders.signedFields.string(), folders.forgeries.string()}}});
  });
  return folders;
}

}  // namespace

const std::filesystem::path& SignedFieldDir() {
  return Made().signedFields;
}

const std::filesystem::path& ForgeryDir() {
  return Made().forgeries;
}

std::map<std::string, std::string> ForgeryFacts(const std::string& name) {
  return ReadItems(ForgeryDir() / (name + ".txt"));
}

}  // namespace keytest
