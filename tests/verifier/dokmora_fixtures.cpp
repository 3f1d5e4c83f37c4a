/*
 * Gives the tests the folders that the fixture generators fill. Each accessor goes through one
 * shared, lazily filled record, so the first call to any of them requests all seven generator
 * runs, and later calls only return a stored path.
 */
#include "tests/verifier/dokmora_fixtures.h"

#include <mutex>
#include <vector>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace verifiertest {
namespace {

struct Fixtures {
  std::filesystem::path documents, keys, fields, bio, changed, sources, exports;
};

// A generator's run with the output folder, then `extra` arguments, then the secrets file when
// it needs one.
testsupport::FixtureRun Run(const std::string& script, const std::filesystem::path& out,
                            bool withSecrets,
                            const std::vector<std::filesystem::path>& extra = {}) {
  testsupport::FixtureRun run{script, {out.string()}};
  for (const auto& argument : extra) run.arguments.push_back(argument.string());
  // The secrets file has to stay last: for make_bio_documents.py the arguments become the bio
  // folder, the keys folder, the secrets file.
  if (withSecrets) run.arguments.push_back(testpaths::kSecretsFile);
  return run;
}

const Fixtures& Made() {
  static Fixtures fixtures;
  static std::once_flag once;
  // Threads that arrive together wait here until one has finished. If the lambda throws, the flag
  // stays unset and the next call tries again.
  std::call_once(once, [] {
    const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "verifier";
    fixtures.documents = root / "documents";
    fixtures.keys = root / "keys";
    fixtures.fields = root / "fields";
    fixtures.bio = root / "bio";
    fixtures.changed = root / "changed";
    fixtures.sources = root / "sources";
    fixtures.exports = root / "exports";
    // The paths must be set before this point, because the runs copy them as strings. The key
    // files' run is listed ahead of the three that take the keys folder as input.
    testsupport::MakeOnce(
        root, {Run("make_dokmora_documents.py", fixtures.documents, true),
               Run("make_key_files.py", fixtures.keys, false),
               Run("make_field_pdfs.py", fixtures.fields, false),
               Run("make_bio_documents.py", fixtures.bio, true, {fixtures.keys}),
               Run("make_changed_pdfs.py", fixtures.changed, false),
               Run("make_component_documents.py", fixtures.sources, false, {fixtures.keys}),
               Run("make_export_documents.py", fixtures.exports, true, {fixtures.keys})});
  });
  return fixtures;
}

}  // namespace

// The reference points into a static record, so it stays valid after the call.
const std::filesystem::path& DocumentDir() {
  return Made().documents;
}
const std::filesystem::path& KeyDir() {
  return Made().keys;
}
const std::filesystem::path& FieldDir() {
  return Made().fields;
}
const std::filesystem::path& BioDocumentDir() {
  return Made().bio;
}
const std::filesystem::path& ChangedDir() {
  return Made().changed;
}
const std::filesystem::path& SourceDir() {
  return Made().sources;
}
const std::filesystem::path& ExportDocumentDir() {
  return Made().exports;
}

}  // namespace verifiertest
