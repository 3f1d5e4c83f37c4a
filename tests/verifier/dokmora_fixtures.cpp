#include "tests/verifier/dokmora_fixtures.h"

#include <mutex>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace verifiertest {
namespace {

struct Fixtures {
  std::filesystem::path documents, keys, fields, bio, changed, sources, exports, integrity;
};

// A generator's run with the output folder, then `extra` arguments, then the secrets file when
// it needs one.
testsupport::FixtureRun Run(const std::string& script, const std::filesystem::path& out,
                            bool withSecrets,
                            const std::vector<std::filesystem::path>& extra = {}) {
  testsupport::FixtureRun run{script, {out.string()}};
  for (const auto& argument : extra) run.arguments.push_back(argument.string());
  if (withSecrets) run.arguments.push_back(testpaths::kSecretsFile);
  return run;
}

const Fixtures& Made() {
  static Fixtures fixtures;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "verifier";
    fixtures.documents = root / "documents";
    fixtures.keys = root / "keys";
    fixtures.fields = root / "fields";
    fixtures.bio = root / "bio";
    fixtures.changed = root / "changed";
    fixtures.sources = root / "sources";
    fixtures.exports = root / "exports";
    fixtures.integrity = root / "integrity";
    testsupport::MakeOnce(
        root, {Run("make_dokmora_documents.py", fixtures.documents, true),
               Run("make_key_files.py", fixtures.keys, false),
               Run("make_field_pdfs.py", fixtures.fields, false),
               Run("make_bio_documents.py", fixtures.bio, true, {fixtures.keys}),
               Run("make_changed_pdfs.py", fixtures.changed, false),
               Run("make_component_documents.py", fixtures.sources, false, {fixtures.keys}),
               Run("make_export_documents.py", fixtures.exports, true, {fixtures.keys}),
               Run("make_integrity_documents.py", fixtures.integrity, false, {fixtures.keys})});
  });
  return fixtures;
}

}  // namespace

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
const std::filesystem::path& IntegrityDir() {
  return Made().integrity;
}

std::vector<CutSample> CutSamples(const std::filesystem::path& folder) {
  const std::vector<std::uint8_t> sample = testsupport::ReadFile(
      std::filesystem::path(testpaths::kSourceDir) / "samples" / "signed-contract.pdf");
  const std::string_view bytes(reinterpret_cast<const char*>(sample.data()), sample.size());
  auto find = [&](std::string_view what, std::size_t from) {
    const std::size_t at = bytes.find(what, from);
    if (at == std::string_view::npos)
      throw std::runtime_error("the sample has no " + std::string(what));
    return at;
  };
  // The signature dictionary's object: from its "obj" to its "endobj".
  const std::size_t ranges = bytes.rfind("/ByteRange");
  const std::size_t object = bytes.rfind(" obj", ranges);
  const std::size_t contents = find("/Contents <", ranges);
  const std::size_t objectEnd = find("endobj", contents) + std::string_view("endobj\n").size();
  const std::size_t xref = find("xref", objectEnd);
  // The first revision ends after its %%EOF and its line end.
  std::size_t firstEnd = find("%%EOF", 0) + 5;
  while (firstEnd < bytes.size() && (bytes[firstEnd] == '\r' || bytes[firstEnd] == '\n')) {
    ++firstEnd;
  }
  if (ranges == std::string_view::npos || object == std::string_view::npos || objectEnd > xref ||
      firstEnd >= object) {
    throw std::runtime_error("the sample is not one signed update after a first revision");
  }
  const std::vector<CutSample> cuts = {
      // As reported: the last 345 bytes gone, which ends the file inside /Contents.
      {"last-345", {}, Cut::kInsideSignature},
      {"in-byte-range", {}, Cut::kInsideSignature},
      {"at-contents", {}, Cut::kInsideSignature},
      {"after-signature", {}, Cut::kAfterSignature},
      {"in-cross-reference", {}, Cut::kInCrossReference},
      {"first-revision", {}, Cut::kFirstRevision},
  };
  const std::size_t ends[] = {sample.size() - 345,
                              ranges + std::string_view("/ByteRange [0 ").size(),
                              contents + std::string_view("/Contents <").size(),
                              objectEnd,
                              xref + (sample.size() - xref) / 2,
                              firstEnd};
  if (ends[0] <= contents || ends[0] >= objectEnd) {
    throw std::runtime_error("the last 345 bytes of the sample are no longer inside /Contents");
  }
  std::filesystem::create_directories(folder);
  std::vector<CutSample> made;
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    CutSample cut = cuts[i];
    cut.file = folder / ("signed-contract-" + cut.name + ".pdf");
    testsupport::WriteFile(cut.file,
                           {sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(ends[i])});
    made.push_back(std::move(cut));
  }
  return made;
}

}  // namespace verifiertest
