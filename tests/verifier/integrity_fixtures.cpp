/*
 * Runs Python generators for the PDF fixtures of the integrity tests and cuts a bundled signed
 * sample into truncated copies. The folder functions do their work on the first call and then
 * return the same path for the rest of the process. The cutting function instead searches the
 * sample's bytes for PDF keywords, turns them into end offsets and writes one prefix of the file
 * per offset. It throws when the sample lacks the expected layout.
 */
#include "tests/verifier/integrity_fixtures.h"

#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"

namespace verifiertest {

const std::filesystem::path& IntegrityDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  // If the generator throws, the flag stays unset and the next call tries again. KeyDir() is
  // called first because the script takes the key folder as its second argument.
  std::call_once(once, [] {
    const std::filesystem::path keys = KeyDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "verifier-integrity";
    folder = root / "documents";
    testsupport::MakeOnce(root,
                          {{"make_integrity_documents.py", {folder.string(), keys.string()}}});
  });
  return folder;
}

const std::filesystem::path& DeclaredTextsDir() {
  static const std::filesystem::path folder =
      testsupport::MadeFixtureFiles("declared-texts", "make_declared_texts.py");
  return folder;
}

const std::filesystem::path& InvalidSignaturesDir() {
  static const std::filesystem::path folder =
      testsupport::MadeFixtureFiles("invalid-signatures", "make_invalid_signatures.py");
  return folder;
}

const std::filesystem::path& RealToolDir() {
  static const std::filesystem::path folder =
      testsupport::MadeFixtureFiles("real-tool-pdfs", "make_real_tool_pdfs.py");
  return folder;
}

std::map<std::string, std::string> FixtureFacts(const std::filesystem::path& file) {
  return testsupport::ReadFacts(file);
}

std::vector<CutSample> CutSamples(const std::filesystem::path& folder) {
  const std::vector<std::uint8_t> sample = testsupport::ReadFile(
      std::filesystem::path(testpaths::kSourceDir) / "samples" / "signed-contract.pdf");
  // A view only, so `sample` must outlive it.
  const std::string_view bytes(reinterpret_cast<const char*>(sample.data()), sample.size());
  auto find = [&](std::string_view what, std::size_t from) {
    const std::size_t at = bytes.find(what, from);
    // Throwing here keeps npos out of the sums below, where adding a length would wrap it to a
    // small offset.
    if (at == std::string_view::npos)
      throw std::runtime_error("the sample has no " + std::string(what));
    return at;
  };
  // The signature dictionary's object: from its "obj" to its "endobj".
  const std::size_t ranges = bytes.rfind("/ByteRange");
  const std::size_t object = bytes.rfind(" obj", ranges);
  const std::size_t contents = find("/Contents <", ranges);
  // Counts one line-end byte after the keyword: "endobj" at 1000 gives 1007.
  const std::size_t objectEnd = find("endobj", contents) + std::string_view("endobj\n").size();
  const std::size_t xref = find("xref", objectEnd);
  // The first revision ends after its %%EOF and its line end.
  std::size_t firstEnd = find("%%EOF", 0) + 5;
  // Takes in CR, LF or both, and stops at the end of the sample.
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
  // Paired with `cuts` by index, so both lists must keep the same order. The fifth end is halfway
  // from "xref" to the end of the file: 9000 in 9600 bytes gives 9300.
  const std::size_t ends[] = {sample.size() - 345,
                              ranges + std::string_view("/ByteRange [0 ").size(),
                              contents + std::string_view("/Contents <").size(),
                              objectEnd,
                              xref + (sample.size() - xref) / 2,
                              firstEnd};
  // Only this cut is a fixed distance from the end, so a changed sample could move it elsewhere. A
  // sample under 345 bytes wraps the subtraction to a huge value, which the upper bound catches.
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
