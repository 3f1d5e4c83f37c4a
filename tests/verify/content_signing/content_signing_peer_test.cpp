// The field checker's verdicts on content-signing fields against a peer on the same files:
// tests/fixtures/read_content_signing.py reads each record with the qpdf command line, finds the
// revision it was written in by cutting the file after each "%%EOF" line, and judges the pad's
// signature with python3-cryptography.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"

namespace {

struct PeerLine {
  std::int64_t end = -1, size = -1;
  std::string signature;  // holds, fails, none or other
};

std::map<std::string, PeerLine> Peer(const std::filesystem::path& file) {
  std::string output;
  EXPECT_EQ(testsupport::RunFixtureScript("read_content_signing.py", {file.string()}, &output,
                                          testsupport::ScriptErrors::kShown),
            0);
  std::map<std::string, PeerLine> lines;
  std::stringstream in(output);
  std::string title;
  PeerLine line;
  while (in >> title >> line.end >> line.size >> line.signature) lines[title] = line;
  return lines;
}

// What the peer says comes to the field checker's status, word and note: a signature that holds
// over a record whose revision ends the file is VALID with nothing after it; one followed by
// later revisions is VALID for what it covers and says what follows; anything else is INVALID.
TEST(ContentSigningPeer, FieldcheckAgreesWithThePeer) {
  for (const char* name :
       {"cs-valid", "cs-changed", "cs-two", "cs-tampered-image", "cs-tampered-signdata",
        "cs-forged-rewrite", "cs-forged-rewrite-standard", "cs-forged-later-nosigndata",
        "cs-forged-later-garbage"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = keytest::ContentSigned(name);
    const std::map<std::string, PeerLine> peer = Peer(file);
    const testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
        file, keytest::ContentSigningDir() / "padmakers", testsupport::FieldcheckErrors::kDropped);
    EXPECT_EQ(run.exit, 0);
    ASSERT_EQ(run.rows.size(), peer.size()) << run.output;
    for (const testsupport::FieldcheckRow& row : run.rows) {
      SCOPED_TRACE(row.line);
      ASSERT_EQ(peer.count(row.title), 1u);
      const PeerLine& p = peer.at(row.title);
      ASSERT_NE(p.signature, "other");  // the peer judges every field of these documents
      if (p.signature != "holds") {
        EXPECT_EQ(row.verdict, "INVALID");
        EXPECT_TRUE(row.status == "2" || row.status == "4");
      } else if (p.end == p.size) {
        EXPECT_EQ(row.status, "0");
        EXPECT_EQ(row.verdict, "VALID");
      } else {
        EXPECT_EQ(row.status, "1");
        EXPECT_EQ(row.verdict, "VALID");
        EXPECT_NE(row.note.find("(bytes 0 to " + std::to_string(p.end) + " of " +
                                std::to_string(p.size) + ")"),
                  std::string::npos);
        EXPECT_NE(row.note.find("the " + std::to_string(p.size - p.end) + " bytes"),
                  std::string::npos);
      }
    }
  }
}

}  // namespace
