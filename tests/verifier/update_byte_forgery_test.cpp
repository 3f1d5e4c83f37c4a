// What the field checker says of content-signed documents whose record's update holds bytes its
// cross-reference section does not explain (tests/fixtures/make_update_byte_forgeries.py): an
// object no section lists, with object 0 in use (pdf.js then rebuilds the table and shows the
// forged page) or free (every reader that rebuilds the table shows it), an object in an object
// stream that no section lists there (mupdf's repair shows it), bytes that are no object, an
// entry that leads into its object's header; and a stream of the document before signing whose
// "endstream" is spoiled, so that pdf.js reads on into the record's update. None may read status
// 0, and each note says what stands where. Records whose update mupdf wrote, and one after a
// producer's slip that readers repair alike, keep 0 VALID trusted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/update_byte_forgery_fixtures.h"

namespace {

testsupport::FieldcheckRun Check(const std::filesystem::path& file) {
  const std::filesystem::path makers = keytest::ContentSigningDir() / "padmakers";
  return testsupport::RunFieldcheck(file, makers, testsupport::FieldcheckErrors::kDropped, makers);
}

// The text a reader extracts from `file`: poppler's pdftotext, or mupdf's text device.
std::string TextOf(const std::filesystem::path& file, bool mupdf) {
  const std::string path = testsupport::ShellQuote(file.string());
  std::string text;
  testsupport::RunCommand(mupdf ? "mutool draw -q -F txt -o - " + path + " 2>/dev/null"
                                : "pdftotext -q " + path + " - 2>/dev/null",
                          &text);
  return text;
}

// `file` with its last "startxref" naming offset 0, so that every reader rebuilds its table.
std::vector<std::uint8_t> Spoiled(const std::filesystem::path& file) {
  std::vector<std::uint8_t> bytes = testsupport::ReadFile(file);
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.rfind("startxref");
  const std::string tail = "startxref\n0\n%%EOF\n";
  bytes.resize(at);
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

TEST(UpdateByteForgeries, EveryShapeIsWritten) {
  const std::vector<std::string> names = keytest::UpdateByteForgeryNames();
  for (const char* name : {"cs-zero-in-use-unlisted", "cs-zero-free-unlisted",
                           "cs-garbage-between-objects", "cs-entry-elsewhere", "cs-objstm-unlisted",
                           "cs-standard-zero-in-use-unlisted", "cs-prefix-endstream-spoiled"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  const std::vector<std::string> honest = keytest::UpdateByteForgeryNames(true);
  for (const char* name : {"cs-mutool-record", "cs-mutool-record-streams",
                           "cs-mutool-record-linearized", "cs-prefix-length-off"}) {
    EXPECT_NE(std::find(honest.begin(), honest.end(), name), honest.end()) << name;
  }
}

// The forged page stands in bytes that the readers which trust the table do not read: poppler
// and mupdf show the honest page. Once the table is rebuilt from a scan (here: a spoiled
// "startxref"), they show the forged one: both an object between the update's objects, mupdf
// one in an object stream.
TEST(UpdateByteForgeries, ReadersThatRebuildTheTableShowTheForgedPage) {
  testsupport::ScratchDir scratch("update-byte-forgeries-rebuilt");
  int shown = 0;
  for (const std::string& name : keytest::UpdateByteForgeryNames()) {
    SCOPED_TRACE(name);
    const auto facts = keytest::UpdateByteForgeryFacts(name);
    if (!facts.count("forgedText")) continue;
    const std::string& forged = facts.at("forgedText");
    const std::filesystem::path file = keytest::UpdateByteForgery(name);
    const std::filesystem::path rebuilt = scratch / (name + ".pdf");
    testsupport::WriteFile(rebuilt, Spoiled(file));
    const bool objectStream = facts.count("unlistedInStream") > 0;
    for (const bool mupdf : {false, true}) {
      SCOPED_TRACE(mupdf ? "mupdf" : "poppler");
      const std::string asWritten = TextOf(file, mupdf);
      EXPECT_EQ(asWritten.find(forged), std::string::npos);
      EXPECT_NE(asWritten.find(facts.at("oldLine")), std::string::npos) << asWritten;
      if (mupdf || !objectStream) {
        EXPECT_NE(TextOf(rebuilt, mupdf).find(forged), std::string::npos);
      }
    }
    ++shown;
  }
  EXPECT_GE(shown, 4);
}

// None reads status 0, and the note names what the update holds and where.
TEST(UpdateByteForgeries, NoneReadsValidAndEachNoteSaysWhere) {
  for (const std::string& name : keytest::UpdateByteForgeryNames()) {
    SCOPED_TRACE(name);
    const auto facts = keytest::UpdateByteForgeryFacts(name);
    SCOPED_TRACE(facts.at("cause"));
    const testsupport::FieldcheckRun run = Check(keytest::UpdateByteForgery(name));
    const testsupport::FieldcheckRow* field = run.row(facts.at("field"));
    ASSERT_NE(field, nullptr) << run.output;
    EXPECT_NE(field->status, "0") << field->line;
    std::vector<std::string> said;
    if (facts.at("zeroInUse") == "yes") said.push_back("lists object 0 as in use");
    if (facts.count("unlistedObject")) {
      said.push_back("Bytes " + facts.at("unlistedFrom") + " to " + facts.at("unlistedTo") +
                     " of the update hold \"" + facts.at("unlistedObject") + " 0 obj\"");
    }
    if (facts.count("garbageFrom")) {
      said.push_back("Bytes " + facts.at("garbageFrom") + " to " + facts.at("garbageTo") +
                     " of the update are none of its objects");
    }
    if (facts.count("unlistedInStream")) {
      said.push_back("Object stream " + facts.at("objectStream") + ", at bytes " +
                     facts.at("objectStreamFrom") + " to ");
      said.push_back("holds object " + facts.at("unlistedInStream") + ", which no");
    }
    if (facts.count("misplacedObject")) {
      said.push_back("lists object " + facts.at("misplacedObject") + " at byte " +
                     facts.at("misplacedOffset") + ", where that object does not begin");
    }
    if (facts.count("ambiguousBefore")) {
      said.push_back("Object " + facts.at("ambiguousBefore") +
                     ", written before this field was added, can be read in more than one way");
    }
    ASSERT_FALSE(said.empty());
    for (const std::string& text : said) {
      EXPECT_NE(field->note.find(text), std::string::npos) << text << "\n" << field->note;
    }
  }
}

// A record whose update mupdf wrote, with a table or with a cross-reference stream, or after a
// linearized document (whose original revision ends where the file names its first-page
// section, after the main one), is read as the honest record it is; so is one whose document
// before signing has a stream length that every reader repairs alike.
TEST(UpdateByteForgeries, HonestRecordsStayValid) {
  for (const std::string& name : keytest::UpdateByteForgeryNames(true)) {
    SCOPED_TRACE(name);
    const auto facts = keytest::UpdateByteForgeryFacts(name);
    const testsupport::FieldcheckRun run = Check(keytest::UpdateByteForgery(name));
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    EXPECT_EQ(run.rows[0].title, facts.at("field"));
    EXPECT_EQ(run.rows[0].status, "0") << run.rows[0].note;
    EXPECT_EQ(run.rows[0].verdict, "VALID");
    EXPECT_EQ(run.rows[0].trust, "trusted");
    if (name == "cs-prefix-length-off") {
      // The slip is repaired alike: each reader reads the page as it reads the source's.
      const std::filesystem::path source =
          keytest::ContentSigningDir() / (facts.at("source") + ".pdf");
      for (const bool mupdf : {false, true}) {
        EXPECT_EQ(TextOf(keytest::UpdateByteForgery(name), mupdf), TextOf(source, mupdf));
      }
    }
  }
}

}  // namespace
