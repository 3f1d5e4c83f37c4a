#include "tests/verifier/revision_fixtures.h"

#include <mutex>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/keys/key_fixtures.h"

namespace verifiertest {
namespace {

const std::filesystem::path& Made() {
  static std::filesystem::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "revision";
    folder = root / "documents";
    testsupport::MakeOnce(
        root, {{"make_revision_documents.py",
                {keytest::KeyDir().string(), folder.string(), testpaths::kSecretsFile}}});
  });
  return folder;
}

}  // namespace

std::filesystem::path RevisionDocument(const std::string& name) {
  return Made() / (name + ".pdf");
}

std::map<std::string, std::string> RevisionFacts(const std::string& name) {
  return keytest::ReadItems(Made() / (name + ".txt"));
}

}  // namespace verifiertest
