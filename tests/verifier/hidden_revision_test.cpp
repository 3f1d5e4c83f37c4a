// What the field checker says of documents whose signed revision is out of the cross-reference
// chain's sight while qpdf and poppler show them unsigned, and of cross-reference sections built
// to make the reader work (tests/fixtures/make_hidden_revisions.py): a signature the document
// held is named as removed, and no content signature reads unchanged over a page that changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "tests/verify/content_signing/hidden_revision_fixtures.h"
#include "verifier/integrity/field_verification.h"

namespace {

using Line = testsupport::FieldcheckRow;

testsupport::FieldcheckRun Check(const std::string& name) {
  return testsupport::RunFieldcheck(
      keytest::HiddenRevision(name), keytest::SignedFieldDir() / "trust",
      testsupport::FieldcheckErrors::kInRows, keytest::ContentSigningDir() / "padmakers");
}

std::vector<Line> RowsTitled(const testsupport::FieldcheckRun& run, const std::string& title) {
  std::vector<Line> rows;
  for (const Line& line : run.rows) {
    if (line.title == title) rows.push_back(line);
  }
  return rows;
}

// The signed revision, left out of the chain by a later update's /Prev (or a table of its own
// without one) or followed by objects in no table that other readers take as the document: the
// signature is named as removed, with where the revision that held it ends.
TEST(HiddenRevisions, ASignedRevisionOutOfTheChainIsNamedRemoved) {
  for (const char* name :
       {"sig-prev-skips", "sig-appended-no-table", "cs-prev-skips", "cs-appended-no-table"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::HiddenRevisionFacts(name);
    const bool content = facts.at("kind") == "content-signing";
    const std::string end = content ? facts.at("recordRevisionEnd") : facts.at("signedLength");
    const testsupport::FieldcheckRun run = Check(name);
    EXPECT_EQ(run.exit, 5) << run.output;
    const std::vector<Line> rows = RowsTitled(run, facts.at("field"));
    EXPECT_EQ(rows.size(), 1u) << run.output;
    if (rows.size() != 1) continue;
    EXPECT_EQ(rows[0].status, "4");
    EXPECT_EQ(rows[0].verdict, "REMOVED");
    EXPECT_EQ(rows[0].trust, "untrusted");
    EXPECT_NE(rows[0].note.find(dokmora::GroupedNumber(std::stoll(end))), std::string::npos)
        << rows[0].note;
    // The page the forger shows holds no signature that could read valid.
    for (const Line& line : run.rows) EXPECT_NE(line.verdict, "VALID") << line.line;
  }
}

// Sections that cost a reader much (entries sharing one large object's offset, millions of
// free entries, an object stream's header naming one object millions of times), each in an
// update that also changes the page: the checker ends as it ends any document, says why when
// it cannot read everything, and the content signature reads changed.
TEST(HiddenRevisions, CostlySectionsEndInAnHonestVerdict) {
  for (const char* name : {"cost-shared-offset", "cost-free-entries", "cost-objstm-header"}) {
    SCOPED_TRACE(name);
    const auto facts = keytest::HiddenRevisionFacts(name);
    ASSERT_EQ(facts.at("kind"), "content-signing");
    ASSERT_FALSE(facts.at("newLine").empty());  // the update changed the page
    const testsupport::FieldcheckRun run = Check(name);
    EXPECT_TRUE(run.exit == 0 || run.exit == 5) << run.exit << "\n" << run.output;
    if (run.exit == 5) {
      bool said = false;
      for (const Line& line : run.rows) said = said || line.verdict == "DAMAGED";
      EXPECT_TRUE(said) << run.output;
    }
    const std::vector<Line> record = RowsTitled(run, facts.at("field"));
    EXPECT_EQ(record.size(), 1u) << run.output;
    for (const Line& line : run.rows) {
      if (line.title.rfind("ondrevik_CS_", 0) == 0) {
        EXPECT_NE(line.status, "0") << line.line;
      }
    }
  }
}

}  // namespace
