// What the field checker says of forgeries made by incremental updates from honest documents
// (tests/fixtures/make_update_forgeries.py): an update that carries a content-signing record and
// changes the page as well, updates merged by a spoiled or deleted "%%EOF", a signature hidden
// past the library's field bound or unlinked by a later update, and value bombs. None of them
// reads VALID with status 0, each says what was changed or removed, and the honest documents
// they were made from keep their verdicts.

#include <gtest/gtest.h>

#include <map>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "verifier/integrity/field_verification.h"
#include "verify/content_signing/content_signing_check.h"
#include "verify/dokmora_strings.h"

namespace {

using Line = testsupport::FieldcheckRow;

class UpdateForgeries : public ::testing::Test {
 protected:
  void SetUp() override { InstallStringTable({kDokmoraStrings, kDokmoraStringsSize}); }

  static testsupport::FieldcheckRun Check(const std::filesystem::path& file) {
    return testsupport::RunFieldcheck(file, keytest::SignedFieldDir() / "trust",
                                      testsupport::FieldcheckErrors::kInRows,
                                      keytest::ContentSigningDir() / "padmakers");
  }
};

std::string Text(std::uint32_t id, std::initializer_list<FormatArg> args = {}) {
  return FormatText(LoadString(id), args);
}

bool Has(const Line& line, const std::string& part) {
  return line.note.find(part) != std::string::npos;
}

// The record's update changed the page: the field reads changed, and its note says how, however
// well the rest of the file matches the honest one.
TEST_F(UpdateForgeries, TheUpdateThatCarriesARecordMayChangeNothingElse) {
  const std::map<std::string, std::string> cases = {
      {"cs-same-update-page", Text(2501, {1})},
      {"cs-same-update-extra-page", Text(2502)},
      {"cs-standard-same-update-page", Text(2501, {1})},
      {"cs-standard-same-update-extra-page", Text(2502)},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    const auto facts = keytest::ForgeryFacts(name);
    // The forger padded the update to the length the record names.
    ASSERT_EQ(facts.at("fileLength"), facts.at("revisionLength"));
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(name));
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    const Line& line = run.rows[0];
    EXPECT_EQ(line.title, facts.at("field"));
    EXPECT_EQ(line.status, "1") << line.note;
    EXPECT_TRUE(Has(line, Text(2500))) << line.note;
    EXPECT_TRUE(Has(line, change)) << line.note;
    EXPECT_TRUE(Has(line, Text(2453))) << line.note;
    // Nothing follows the record's revision: the change is the update's own.
    EXPECT_FALSE(Has(line, Text(2443))) << line.note;
  }
}

// The revisions come from the cross-reference chain: spoiling or deleting the marker between
// the record's update and the page's update merges nothing, and the disagreement is said.
TEST_F(UpdateForgeries, AMarkerSpoiledOrDeletedMergesNoUpdates) {
  for (const char* name : {"cs-merged-spoiled-marker", "cs-merged-deleted-marker"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::ForgeryFacts(name);
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(name));
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    const Line& line = run.rows[0];
    EXPECT_EQ(line.status, "1") << line.note;
    EXPECT_TRUE(Has(line, Text(2521, {2}))) << line.note;
    const std::string written = Text(2441, {2, 3, "", "", ""});
    EXPECT_TRUE(Has(line, written.substr(0, written.find("(bytes")))) << line.note;
  }
}

// A signature the document shows no more is named with the revision it was signed in, and the
// field checker's exit status says something was removed.
TEST_F(UpdateForgeries, ASignatureUnlinkedByALaterUpdateIsNamed) {
  struct Case {
    const char* name;
    std::uint32_t reason;
  };
  const Case cases[] = {
      {"sig-unlink-v-null", 2535}, {"sig-unlink-no-v", 2535},  {"sig-unlink-ft", 2533},
      {"sig-unlink-parent", 2535}, {"cs-unlink-v-null", 2535}, {"cs-unlink-no-v", 2535},
      {"cs-unlink-ft", 2536},      {"cs-unlink-annots", 2534}, {"cs-unlink-fields", 2532},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto facts = keytest::ForgeryFacts(c.name);
    const bool content = facts.at("kind") == "content-signing";
    // The honest document's signed revision: its first for a signature field (signed in place),
    // the record's update for a content signature.
    const std::string end = content ? facts.at("recordRevisionEnd") : facts.at("signedLength");
    const int revisions = std::stoi(facts.at("revisions"));
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(c.name));
    EXPECT_EQ(run.exit, 5) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    const Line& line = run.rows[0];
    EXPECT_EQ(line.title, facts.at("field"));
    EXPECT_EQ(line.status, "4");
    EXPECT_EQ(line.verdict, "REMOVED");
    EXPECT_EQ(line.note,
              Text(2531, {content ? 2 : 1, revisions, dokmora::GroupedNumber(std::stoll(end)),
                          LoadString(c.reason)}));
  }
}

// A signature field whose widget a later update took off the page is still a signature of the
// form, as an invisible signature is; one taken out of the form whose widget is still on the page
// is a signature there, as pdfsig reads it. Both are judged, and the verdict says what follows.
TEST_F(UpdateForgeries, ASignatureStillInTheFormOrOnThePageIsJudged) {
  for (const char* name : {"sig-unlink-annots", "sig-unlink-fields"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::ForgeryFacts(name);
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(name));
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    EXPECT_EQ(run.rows[0].title, facts.at("field"));
    EXPECT_EQ(run.rows[0].status, "1");
    EXPECT_TRUE(Has(run.rows[0], dokmora::GroupedNumber(std::stoll(facts.at("signedLength")))))
        << run.rows[0].note;
  }
}

// Fields past the library's bound are never read: the document says so, and the signature they
// hide is named from the revision that held it.
TEST_F(UpdateForgeries, FieldsPastTheBoundAreNeverPassedOverInSilence) {
  for (const char* name : {"sig-fields-flood", "cs-fields-flood"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::ForgeryFacts(name);
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(name));
    EXPECT_EQ(run.exit, 5) << run.output;
    ASSERT_EQ(run.rows.size(), 2u) << run.output;
    EXPECT_EQ(run.rows[0].title, facts.at("field"));
    EXPECT_EQ(run.rows[0].verdict, "REMOVED");
    EXPECT_TRUE(Has(run.rows[0], LoadString(2532))) << run.rows[0].note;
    EXPECT_EQ(run.rows[1].title, LoadString(2538));
    EXPECT_EQ(run.rows[1].status, "4");
    EXPECT_EQ(run.rows[1].verdict, "DAMAGED");
    EXPECT_EQ(run.rows[1].note,
              Text(2537, {dokmora::GroupedNumber(std::stoll(facts.at("emptyFields")))}));
  }
}

// Values past what the library decodes read as damaged fields, each once, never as fields
// without a record.
TEST_F(UpdateForgeries, ValueBombsReadAsDamaged) {
  for (const char* name : {"cs-value-bomb", "cs-value-bomb-revisions"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::ForgeryFacts(name);
    const testsupport::FieldcheckRun run = Check(keytest::Forgery(name));
    EXPECT_EQ(run.exit, 5) << run.output;
    const std::size_t fields = facts.count("bombFields") ? std::stoul(facts.at("bombFields")) : 1;
    ASSERT_EQ(run.rows.size(), fields) << run.output;
    for (const Line& line : run.rows) {
      EXPECT_EQ(line.title.rfind("ondrevik_CS_Bomb", 0), 0u) << line.title;
      EXPECT_EQ(line.verdict, "DAMAGED");
      EXPECT_EQ(line.note, dokmora::DamagedFieldNote());
    }
  }
}

// A record written after twenty thousand fields and hundreds of empty updates: every revision is
// read in one pass, and the record, the last thing written, is found and its update judged. It is
// cs-valid's record, made on a document of the first revision's length: the revision before its
// update is another document, and that is said.
TEST_F(UpdateForgeries, ARecordBehindManyRevisionsAndFieldsIsFound) {
  const auto facts = keytest::ForgeryFacts("cs-many-fields-revisions");
  const testsupport::FieldcheckRun run = Check(keytest::Forgery("cs-many-fields-revisions"));
  EXPECT_EQ(run.exit, 0) << run.output;
  ASSERT_EQ(run.rows.size(), 1u) << run.output;
  EXPECT_EQ(run.rows[0].title, facts.at("field"));
  EXPECT_EQ(run.rows[0].status, "1") << run.rows[0].note;
  EXPECT_EQ(run.rows[0].trust, "trusted");
  const std::string other = Text(2570, {facts.at("contentLength"), ""});
  EXPECT_TRUE(Has(run.rows[0], other.substr(0, other.find("ends at byte")))) << run.rows[0].note;
}

// Dummy fields added after a record, more than a verdict names: each record's line names the
// first of them and counts the rest, and copies of the record, added after it, read changed
// after signing as well.
TEST_F(UpdateForgeries, ManyLaterFieldsAreNamedInPartAndCounted) {
  const auto facts = keytest::ForgeryFacts("cs-later-flood");
  const std::size_t copies = std::stoul(facts.at("copies"));
  const std::size_t dummies = std::stoul(facts.at("dummies"));
  const testsupport::FieldcheckRun run = Check(keytest::Forgery("cs-later-flood"));
  ASSERT_EQ(run.rows.size(), 1 + copies + dummies) << run.output;
  for (std::size_t i = 0; i <= copies; ++i) {
    const Line& line = run.rows[i];
    SCOPED_TRACE(line.title);
    EXPECT_EQ(line.status, "1");
    // The honest field has every added field after it, a copy every one but itself.
    const std::size_t after = copies + dummies - (i == 0 ? 0 : 1);
    ASSERT_GT(after, kMostLaterFieldsNamed);
    EXPECT_TRUE(Has(line, Text(2524, {static_cast<int>(after - kMostLaterFieldsNamed)})))
        << line.note;
    std::size_t named = 0;
    for (std::size_t at = line.note.find("ondrevik_CS_"); at != std::string::npos;
         at = line.note.find("ondrevik_CS_", at + 1)) {
      ++named;
    }
    EXPECT_EQ(named, kMostLaterFieldsNamed) << line.note;
  }
  for (std::size_t i = copies + 1; i < run.rows.size(); ++i) {
    EXPECT_EQ(run.rows[i].status, "4") << run.rows[i].title;
    EXPECT_EQ(run.rows[i].verdict, "INVALID");
  }
}

// End-of-file markers a forger wrote where no revision ends: the verdict names the first of
// them and counts the rest, however many there are.
TEST_F(UpdateForgeries, StrayMarkersAreNamedInPartAndCounted) {
  const auto facts = keytest::ForgeryFacts("cs-stray-markers");
  const std::size_t markers = std::stoul(facts.at("strayMarkers"));
  ASSERT_GT(markers, kMostDisagreementsNamed);
  const testsupport::FieldcheckRun run = Check(keytest::Forgery("cs-stray-markers"));
  ASSERT_EQ(run.rows.size(), 1u) << run.output;
  const Line& line = run.rows[0];
  EXPECT_EQ(line.status, "1");
  EXPECT_TRUE(Has(line, Text(2524, {static_cast<int>(markers - kMostDisagreementsNamed)})))
      << line.note;
  // Each place named says its revision: the update after the record's.
  const std::string named = Text(2523, {std::stoi(facts.at("revisions")), ""});
  std::size_t count = 0;
  for (std::size_t at = line.note.find(named); at != std::string::npos;
       at = line.note.find(named, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, kMostDisagreementsNamed) << line.note;
}

// A file whose cross-reference chain loops is read as readers repair it; it holds no signature
// that could be lost, so nothing is said of it.
TEST_F(UpdateForgeries, AChainThatLoopsHidesNoSignature) {
  const std::filesystem::path root =
      std::filesystem::path(testpaths::kFixtureDir) / "revision-chains";
  testsupport::MakeOnce(root, {{"make_revision_chains.py", {(root / "files").string()}}});
  const testsupport::FieldcheckRun run = Check(root / "files" / "loop.pdf");
  EXPECT_EQ(run.exit, 0) << run.output;
  EXPECT_TRUE(run.rows.empty()) << run.output;
}

// What the forgeries were made from reads as it did.
TEST_F(UpdateForgeries, TheHonestDocumentsKeepTheirVerdicts) {
  struct Case {
    std::filesystem::path file;
    std::vector<std::string> statuses;  // of the rows, in order
  };
  const std::filesystem::path honest = keytest::ContentSigningDir();
  const std::vector<Case> cases = {
      {keytest::SignedFieldDir() / "signed-field.pdf", {"0"}},
      {keytest::SignedFieldDir() / "signed-parent.pdf", {"0"}},
      {honest / "cs-valid.pdf", {"0"}},
      {honest / "cs-standard.pdf", {"0"}},
      {honest / "cs-standard-sha256.pdf", {"0"}},
      {honest / "cs-sha512.pdf", {"0"}},
      {honest / "cs-v10.pdf", {"0"}},
      {honest / "cs-topdown.pdf", {"0"}},
      {honest / "cs-long-title.pdf", {"0"}},
      {honest / "cs-two.pdf", {"1", "0"}},
      {honest / "cs-changed.pdf", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const testsupport::FieldcheckRun run = Check(c.file);
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), c.statuses.size()) << run.output;
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
      EXPECT_EQ(run.rows[i].status, c.statuses[i]) << run.rows[i].note;
      EXPECT_EQ(run.rows[i].verdict, "VALID");
      EXPECT_EQ(run.rows[i].trust, "trusted");
      EXPECT_FALSE(Has(run.rows[i], Text(2500))) << run.rows[i].note;
    }
  }
}

}  // namespace
