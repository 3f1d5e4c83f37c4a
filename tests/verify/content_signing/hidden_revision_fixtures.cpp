/*
 * Makes the hidden-revision documents on first use, with one script fed from both folders of
 * honest files, and reads back the notes written beside each document.
 */
#include "tests/verify/content_signing/hidden_revision_fixtures.h"

#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"

namespace keytest {

const std::filesystem::path& HiddenRevisionDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    // The forger works from the honest files, which must exist first.
    const std::filesystem::path contentSigned = ContentSigningDir();
    // This call also runs the update-forgery generator, since that fixture fills both of its
    // folders in one step; its once flag is a separate one, so nesting it here does not deadlock.
    const std::filesystem::path signedFields = SignedFieldDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "hidden-revisions";
    folder = root / "documents";
    testsupport::MakeOnce(root,
                          {{"make_hidden_revisions.py",
                            {contentSigned.string(), signedFields.string(), folder.string()}}});
  });
  return folder;
}

std::map<std::string, std::string> HiddenRevisionFacts(const std::string& name) {
  return ReadItems(HiddenRevisionDir() / (name + ".txt"));
}

}  // namespace keytest
