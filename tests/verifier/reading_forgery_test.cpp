// What the field checker says of content-signing forgeries that live between the readers of one
// file (tests/fixtures/make_reading_forgeries.py): the update that carries the record changes
// what poppler draws while our revision reader sees nothing but the field attached, through a
// role the forger names (a kid, a font, a cross-reference stream), a generation, where the
// chain starts, object syntax read otherwise, or an appearance over the whole page. Poppler's
// pdftotext proves each file a forgery; none may read VALID with status 0, and the honest
// documents they were made from still do.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/reading_forgery_fixtures.h"

namespace {

using Facts = std::map<std::string, std::string>;

testsupport::FieldcheckRun Check(const std::filesystem::path& file) {
  const std::filesystem::path makers = keytest::ContentSigningDir() / "padmakers";
  return testsupport::RunFieldcheck(file, makers, testsupport::FieldcheckErrors::kDropped, makers);
}

// The text poppler draws on the pages of `file`.
std::string PopplerText(const std::filesystem::path& file) {
  std::string text;
  testsupport::RunCommand(
      "pdftotext -q " + testsupport::ShellQuote(file.string()) + " - 2>/dev/null", &text);
  return text;
}

std::filesystem::path Source(const Facts& facts) {
  return keytest::ContentSigningDir() / (facts.at("source") + ".pdf");
}

// Every cause the generator rebuilds, each at least once; a forgery it stops writing would
// otherwise pass unseen.
TEST(ReadingForgeries, EveryCauseIsWritten) {
  const std::vector<std::string> names = keytest::ReadingForgeryNames();
  const std::set<std::string> written(names.begin(), names.end());
  for (const char* name :
       {"cs-kid-content-stream", "cs-field-is-font", "cs-xrefstm-is-content",
        "cs-gen-twice-in-section", "cs-gen-table-vs-xrefstm", "cs-root-generation",
        "cs-startxref-window", "cs-startxref-comment", "cs-stream-no-eol", "cs-duplicate-key",
        "cs-name-nul", "cs-length-past-endstream", "cs-objstm-cut", "cs-objstm-index",
        "cs-tiff-short-row", "cs-appearance-whole-page", "cs-standard-kid-content-stream",
        "cs-standard-appearance-whole-page"}) {
    EXPECT_EQ(written.count(name), 1u) << name;
  }
}

// Each file is a forgery: poppler draws the forged text, which the honest document it was made
// from does not show, and it carries the honest record's field.
TEST(ReadingForgeries, PopplerShowsTheForgedPage) {
  std::map<std::string, std::string> honestText;  // by source, each read once
  for (const std::string& name : keytest::ReadingForgeryNames()) {
    SCOPED_TRACE(name);
    const Facts facts = keytest::ReadingForgeryFacts(name);
    const std::string& forged = facts.at("forgedText");
    ASSERT_FALSE(forged.empty());
    EXPECT_NE(PopplerText(keytest::ReadingForgery(name)).find(forged), std::string::npos);
    auto [known, fresh] = honestText.try_emplace(facts.at("source"));
    if (fresh) known->second = PopplerText(Source(facts));
    const std::string& honest = known->second;
    EXPECT_EQ(honest.find(forged), std::string::npos);
    EXPECT_NE(honest.find(facts.at("oldLine")), std::string::npos) << honest;
  }
}

// None of them reads VALID with status 0: the field's line says it changed or could not be
// checked, and says why. A file the checker cannot take is refused aloud, never passed over
// as a document without fields.
TEST(ReadingForgeries, NoForgeryReadsValid) {
  for (const std::string& name : keytest::ReadingForgeryNames()) {
    SCOPED_TRACE(name);
    const Facts facts = keytest::ReadingForgeryFacts(name);
    SCOPED_TRACE(facts.at("cause"));
    const testsupport::FieldcheckRun run = Check(keytest::ReadingForgery(name));
    const testsupport::FieldcheckRow* field = run.row(facts.at("field"));
    if (!field) {
      EXPECT_NE(run.exit, 0) << "no line for " << facts.at("field") << ":\n" << run.output;
      continue;
    }
    EXPECT_NE(field->status, "0") << field->line;
    EXPECT_FALSE(field->note.empty()) << field->line;
  }
}

// What the forgeries were made from reads as it did: one field, 0 VALID trusted, on a page that
// shows the honest amount.
TEST(ReadingForgeries, TheHonestSourcesStillReadValid) {
  std::map<std::string, Facts> sources;
  for (const std::string& name : keytest::ReadingForgeryNames()) {
    const Facts facts = keytest::ReadingForgeryFacts(name);
    sources.emplace(facts.at("source"), facts);
  }
  ASSERT_EQ(sources.count("cs-valid"), 1u);
  ASSERT_EQ(sources.count("cs-standard-sha256"), 1u);
  for (const auto& [source, facts] : sources) {
    SCOPED_TRACE(source);
    const testsupport::FieldcheckRun run = Check(Source(facts));
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    EXPECT_EQ(run.rows[0].title, facts.at("field"));
    EXPECT_EQ(run.rows[0].status, "0") << run.rows[0].note;
    EXPECT_EQ(run.rows[0].verdict, "VALID");
    EXPECT_EQ(run.rows[0].trust, "trusted");
  }
}

}  // namespace
