// The revision reader on files of tests/fixtures/make_revision_chains.py: revisions from the
// cross-reference chain (tables, streams with a predictor, object streams), objects as each
// revision left them, where the "%%EOF" markers disagree with the chain, a looping chain, the
// budget; and the object parser on values written every way PDF allows.

#include "verify/pdf/pdf_revision_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace {

const std::filesystem::path& ChainDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "revision-chains";
    folder = root / "files";
    testsupport::MakeOnce(root, {{"make_revision_chains.py", {folder.string()}}});
  });
  return folder;
}

std::map<std::string, std::string> Facts(const std::string& name) {
  return testsupport::ReadFacts(ChainDir() / (name + ".txt"));
}

std::unique_ptr<PdfRevisionReader> Open(const std::string& name,
                                        PdfReadLimits limits = PdfReadLimits{}) {
  return PdfRevisionReader::Open(ChainDir() / (name + ".pdf"), limits);
}

std::size_t Number(const std::string& text) {
  return static_cast<std::size_t>(std::stoull(text));
}

TEST(PdfRevisionReader, RevisionsAndObjectsFromTheChain) {
  for (const std::string name : {"table", "streams"}) {
    SCOPED_TRACE(name);
    const auto facts = Facts(name);
    const std::unique_ptr<PdfRevisionReader> file = Open(name);
    ASSERT_TRUE(file && file->complete()) << (file ? file->chain().problem : "no file");
    const int count = std::stoi(facts.at("revisions"));
    ASSERT_EQ(file->revisions(), count);
    for (int r = 1; r <= count; ++r) {
      EXPECT_EQ(file->revision(r).end, Number(facts.at("end" + std::to_string(r)))) << r;
      EXPECT_TRUE(file->revision(r).marked) << r;
    }
    EXPECT_TRUE(file->disagreements().empty());
    int objectsChecked = 0;
    for (const auto& [key, value] : facts) {
      if (key.rfind("object", 0) != 0) continue;
      const std::size_t at = key.find('@');
      const int number = std::stoi(key.substr(6, at - 6));
      const int revision = std::stoi(key.substr(at + 1));
      const PdfObject* object = file->Object(number, revision);
      if (value == "-") {
        EXPECT_EQ(object, nullptr) << key;
      } else {
        ASSERT_NE(object, nullptr) << key;
        EXPECT_TRUE(object->isString()) << key;
        EXPECT_EQ(object->text, value) << key;
      }
      ++objectsChecked;
    }
    EXPECT_GE(objectsChecked, 4);
  }
}

TEST(PdfRevisionReader, TheSameVersionIsOneObject) {
  const std::unique_ptr<PdfRevisionReader> file = Open("table");
  ASSERT_TRUE(file && file->complete());
  // Object 7 stands unchanged from revision 1 to 2 and is written again in 3.
  EXPECT_EQ(file->VersionOf(7, 1), file->VersionOf(7, 2));
  EXPECT_FALSE(file->VersionOf(7, 2) == file->VersionOf(7, 3));
  EXPECT_EQ(file->Object(7, 1), file->Object(7, 2));
}

// The markers cannot merge, split or hide revisions: the chain tells them apart, and each place
// where the markers disagree with it is named.
TEST(PdfRevisionReader, MarkersThatDisagreeWithTheChain) {
  using Kind = PdfRevisionReader::Disagreement::Kind;
  struct Case {
    std::string name;
    Kind kind;
    int revision;
  };
  for (const Case& c : {Case{"spoiled", Kind::kUnmarked, 2}, Case{"deleted", Kind::kUnmarked, 2},
                        Case{"stray", Kind::kStrayMarker, 3}}) {
    SCOPED_TRACE(c.name);
    const auto facts = Facts(c.name);
    const std::unique_ptr<PdfRevisionReader> file = Open(c.name);
    ASSERT_TRUE(file && file->complete()) << (file ? file->chain().problem : "no file");
    EXPECT_EQ(file->revisions(), 3);
    EXPECT_EQ(file->revision(1).end, Number(facts.at("end1")));
    EXPECT_EQ(file->revision(3).end, Number(facts.at("end3")));
    EXPECT_EQ(file->revision(3).end, file->fileSize());
    ASSERT_EQ(file->disagreements().size(), 1u);
    EXPECT_EQ(file->disagreements()[0].kind, c.kind);
    EXPECT_EQ(file->disagreements()[0].revision, c.revision);
    if (c.kind == Kind::kStrayMarker) {
      const std::size_t stray = Number(facts.at("stray"));
      EXPECT_EQ(file->disagreements()[0].position, stray);
      // A signature whose ranges end at the marker inside the stream ends no revision; one
      // that ends at a revision's "%%EOF", or after its line, ends that revision.
      EXPECT_EQ(file->RevisionEndingAt(static_cast<std::int64_t>(stray)), 0);
      const auto end2 = static_cast<std::int64_t>(Number(facts.at("end2")));
      EXPECT_EQ(file->RevisionEndingAt(end2), 2);
      EXPECT_EQ(file->RevisionEndingAt(end2 - 1), 2);  // before its line feed
      EXPECT_EQ(file->RevisionEndingAt(end2 - 3), 0);
    } else {
      EXPECT_FALSE(file->revision(2).marked);
      EXPECT_LT(file->revision(2).end, file->revision(3).end);
    }
    // Revision 2 still holds what it held.
    const PdfObject* eight = file->Object(8, 2);
    ASSERT_NE(eight, nullptr);
    EXPECT_EQ(eight->text, "eight in 2");
  }
}

// A section that names itself as /Prev: qpdf rebuilds the table from a scan, and so does the
// reader for the bytes before that section, which hold each object once (revisions 1 and 2 of
// table.pdf, merged).
TEST(PdfRevisionReader, ALoopingChainIsRebuiltAsReadersRebuildIt) {
  const std::unique_ptr<PdfRevisionReader> file = Open("loop");
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->complete()) << file->chain().problem;
  ASSERT_EQ(file->revisions(), 2);
  EXPECT_TRUE(file->chain().sections.front().rebuilt);
  const auto table = Facts("table");
  EXPECT_EQ(file->revision(1).end, std::stoul(table.at("end2")));
  const PdfObject* seven = file->Object(7, 1);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->text, table.at("object7@2"));
  ASSERT_NE(file->Object(8, 1), nullptr);
  EXPECT_EQ(file->Object(8, 1)->text, table.at("object8@2"));
  EXPECT_EQ(file->Object(8, 2), nullptr);  // freed by the last section
  ASSERT_NE(file->Object(7, 2), nullptr);
  EXPECT_EQ(file->Object(7, 2)->text, table.at("object7@3"));
}

TEST(PdfRevisionReader, ABudgetThatRunsOutIsSaid) {
  PdfReadLimits limits;
  limits.maxDecodedBytes = 16;  // less than any object stream of the file
  const std::unique_ptr<PdfRevisionReader> file = Open("streams", limits);
  ASSERT_TRUE(file);
  // The chain's own streams have a budget of their own; the objects inside object streams do not
  // fit this one.
  int unreadable = 0;
  for (int number = 1; number < 12; ++number) {
    if (file->VersionOf(number, 1).entry.type == XrefEntry::Type::kCompressed &&
        !file->Object(number, 1)) {
      ++unreadable;
    }
  }
  EXPECT_GT(unreadable, 0);
  EXPECT_TRUE(file->exhausted());

  PdfReadLimits few;
  few.maxObjectsRead = 2;
  const std::unique_ptr<PdfRevisionReader> table = Open("table", few);
  ASSERT_TRUE(table && table->complete());
  for (int number = 1; number <= 4; ++number) table->Object(number, 1);
  EXPECT_TRUE(table->exhausted());
}

// Values as PDF writes them, parsed to what they mean.
TEST(PdfObjectParser, ValuesWrittenEveryWay) {
  struct Case {
    std::string text;
    PdfObject::Kind kind;
    std::string meaning;  // a name's or a string's bytes; a number as the integer or real
  };
  using K = PdfObject::Kind;
  const Case cases[] = {
      {"(a\\(b\\)c)", K::kString, "a(b)c"},
      {"(nested (paren) ok)", K::kString, "nested (paren) ok"},
      {"(\\101\\12\\0011)", K::kString,
       std::string("A\n\x01"
                   "1",
                   4)},
      {"(line\\\ncontinued)", K::kString, "linecontinued"},
      {"(cr\r\nlf)", K::kString, "cr\nlf"},
      {"<48 65 6C6C6F>", K::kString, "Hello"},
      {"<414>", K::kString, "A@"},
      {"/A#42C", K::kName, "ABC"},
      {"/", K::kName, ""},
      {"-.5", K::kReal, "-0.5"},
      {"12", K::kInteger, "12"},
      {"+7", K::kInteger, "7"},
      {"99999999999999999999", K::kReal, "1e+20"},
      {"% a comment\n true", K::kBoolean, "true"},
      {"null", K::kNull, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t at = 0;
    const std::optional<PdfObject> value = ParsePdfValue(c.text, at);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->kind, c.kind);
    switch (c.kind) {
      case K::kString:
      case K::kName:
        EXPECT_EQ(value->text, c.meaning);
        break;
      case K::kInteger:
        EXPECT_EQ(std::to_string(value->integer), c.meaning);
        break;
      case K::kReal:
        EXPECT_DOUBLE_EQ(value->real, std::stod(c.meaning));
        break;
      case K::kBoolean:
        EXPECT_TRUE(value->boolean);
        break;
      default:
        break;
    }
    EXPECT_EQ(at, c.text.size());
  }
}

TEST(PdfObjectParser, StructuresReferencesAndWhatIsRefused) {
  std::size_t at = 0;
  const std::string text = "<< /Kids [1 0 R 2 0 R 3] /Key /V /Key 5 /D << /X null >> >>";
  const std::optional<PdfObject> dictionary = ParsePdfValue(text, at);
  ASSERT_TRUE(dictionary && dictionary->isDictionary());
  const PdfObject* kids = dictionary->Find("Kids");
  ASSERT_TRUE(kids && kids->isArray());
  ASSERT_EQ(kids->items.size(), 3u);
  EXPECT_TRUE(kids->items[0].isReference());
  EXPECT_EQ(kids->items[1].number, 2);
  EXPECT_TRUE(kids->items[2].isInteger());
  // A key written twice keeps its last value; a null value reads as absent.
  ASSERT_NE(dictionary->Find("Key"), nullptr);
  EXPECT_EQ(dictionary->Find("Key")->integer, 5);
  EXPECT_EQ(dictionary->keys.size(), 3u);
  EXPECT_EQ(dictionary->Find("D")->FindSet("X"), nullptr);

  // The same meaning, written otherwise, is the same value.
  std::size_t at2 = 0;
  const std::optional<PdfObject> other =
      ParsePdfValue("<</D<<>>/Key 5.0/Kids[1 0 R 2 0 R 3]>>", at2);
  ASSERT_TRUE(other);
  EXPECT_TRUE(SameValue(*dictionary, *other));

  const std::vector<std::string> refused = {
      "(unended",  "<4G>", "[1 2", "<< /A >>",
      "<< 1 2 >>", ">>",   "",     std::string(100, '[') + std::string(100, ']')};
  for (const std::string& bad : refused) {
    std::size_t from = 0;
    EXPECT_FALSE(ParsePdfValue(bad, from)) << bad;
    EXPECT_EQ(from, 0u) << bad;
  }
}

TEST(PdfObjectParser, AStreamWhoseLengthLies) {
  const std::string text = "5 0 obj << /Length 999 >> stream\nabc\nendstream\nendobj\n";
  const std::optional<IndirectObject> object = ParseIndirectObject(text, 0);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->number, 5);
  ASSERT_TRUE(object->value.isStream);
  EXPECT_EQ(text.substr(object->value.dataOffset, object->value.dataLength), "abc");
  EXPECT_EQ(object->end, text.size() - 1);
  // A length given by reference, looked up by the caller.
  const std::string indirect = "6 0 obj << /Length 9 0 R >> stream\r\nab\nendstream endobj";
  const std::optional<IndirectObject> looked =
      ParseIndirectObject(indirect, 0, [](const PdfObject& length) -> std::optional<std::int64_t> {
        return length.number == 9 ? std::optional<std::int64_t>(2) : std::nullopt;
      });
  ASSERT_TRUE(looked && looked->value.isStream);
  EXPECT_EQ(indirect.substr(looked->value.dataOffset, looked->value.dataLength), "ab");
}

}  // namespace
