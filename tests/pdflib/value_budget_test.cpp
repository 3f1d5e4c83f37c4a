// Text field values held in streams (tests/fixtures/make_value_stream_pdfs.py): each stream is
// decoded once per document, one value is read up to its cap, and the values of a document
// within one budget charged in field order; a value the library will not give reads as an
// empty text and is damaged. The documents are read as the library's entry points read them.

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pdflib/document.h"
#include "platform/pdflib/field_values.h"
#include "platform/pdflib/text_conversion.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"

namespace {

const std::filesystem::path& ValueDir() {
  static std::once_flag once;
  static const std::filesystem::path dir =
      std::filesystem::path(testpaths::kFixtureDir) / ("pdflib-values-" + std::to_string(getpid()));
  std::call_once(once, [] {
    std::filesystem::remove_all(dir);
    std::string output;
    if (testsupport::RunFixtureScript("make_value_stream_pdfs.py", {dir.string()}, &output) != 0) {
      ADD_FAILURE() << output;
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
  });
  return dir;
}

std::string ReadFileText(const std::filesystem::path& file) {
  const auto bytes = testsupport::ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

struct ExpectedValue {
  std::string title;
  bool damaged = false;
  std::u16string text;
};

// NAME.tsv: title, "text" or "damaged", the number of UTF-16 units, their character (hex).
std::vector<ExpectedValue> Expected(const std::string& name) {
  std::vector<ExpectedValue> values;
  std::istringstream lines(ReadFileText(ValueDir() / (name + ".tsv")));
  std::string title, outcome;
  std::size_t units = 0;
  std::string character;
  while (lines >> title >> outcome >> units >> character) {
    ExpectedValue e{title, outcome == "damaged", {}};
    if (!e.damaged) e.text.assign(units, static_cast<char16_t>(std::stoul(character, nullptr, 16)));
    values.push_back(std::move(e));
  }
  return values;
}

std::unique_ptr<pdflib::Document> Open(const std::string& name) {
  return pdflib::Document::OpenFile((ValueDir() / (name + ".pdf")).string(), "");
}

void ExpectValue(pdflib::Document& doc, int index, const ExpectedValue& e) {
  SCOPED_TRACE(e.title);
  const std::u16string value = doc.FieldValue(index);
  EXPECT_EQ(value.size(), e.text.size());
  EXPECT_TRUE(value == e.text) << "the value's text differs";
  EXPECT_EQ(doc.FieldCSData(index).size(), e.text.size());
  EXPECT_EQ(doc.FieldValueDamaged(index), e.damaged);
}

// Every field of the document in its order, twice: the second round reads from what the first
// kept, decodes nothing more and gives the same answers.
void ExpectAll(pdflib::Document& doc, const std::vector<ExpectedValue>& expected) {
  ASSERT_EQ(doc.FieldCount(), static_cast<int>(expected.size()));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(pdflib::ToUtf8(doc.FieldTitle(static_cast<int>(i) + 1)), expected[i].title);
      ExpectValue(doc, static_cast<int>(i) + 1, expected[i]);
    }
  }
}

TEST(FieldValueStreams, EightFieldsNamingOneStreamDecodeItOnce) {
  const auto expected = Expected("shared-value");
  const std::size_t decoded = std::stoull(ReadFileText(ValueDir() / "shared-value.decoded"));
  auto doc = Open("shared-value");
  ASSERT_TRUE(doc);
  ExpectAll(*doc, expected);
  EXPECT_EQ(doc->DecodedValueBytes(), decoded);
}

// One stream of 60 MB named by eight fields: it is decoded once, up to the cap of one value,
// and every field naming it is damaged with an empty value; a value after them still reads.
TEST(FieldValueStreams, AValuePastItsCapIsDecodedOnceAndDamaged) {
  const auto expected = Expected("shared-bomb");
  ASSERT_EQ(ReadFileText(ValueDir() / "shared-bomb.decoded"), "cap\n");
  auto doc = Open("shared-bomb");
  ASSERT_TRUE(doc);
  ExpectAll(*doc, expected);
  EXPECT_GT(doc->DecodedValueBytes(), pdflib::kMaxFieldValueBytes);
  // The decoder stops within one output chunk past the cap, and never comes back to it.
  EXPECT_LT(doc->DecodedValueBytes(), pdflib::kMaxFieldValueBytes + (std::size_t{1} << 20));
}

// Values past the document's budget (their UTF-16 texts counted) are damaged, and so is every
// stream value after the one that passed it, while direct strings still read.
TEST(FieldValueStreams, ValuesPastTheDocumentsBudgetAreDamaged) {
  const auto expected = Expected("budget-values");
  const std::size_t decoded = std::stoull(ReadFileText(ValueDir() / "budget-values.decoded"));
  auto doc = Open("budget-values");
  ASSERT_TRUE(doc);
  ExpectAll(*doc, expected);
  EXPECT_EQ(doc->DecodedValueBytes(), decoded);
  EXPECT_LE(doc->DecodedValueBytes(), pdflib::kMaxFieldValueTotal);
}

// Whichever field is asked for first, the answers are those of the fields read in order.
TEST(FieldValueStreams, TheOutcomeDoesNotDependOnTheOrderOfTheCalls) {
  const auto expected = Expected("budget-values");
  const int count = static_cast<int>(expected.size());
  for (int first = count; first >= 1; first -= 3) {
    SCOPED_TRACE(first);
    auto doc = Open("budget-values");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->FieldCount(), count);
    ExpectValue(*doc, first, expected[static_cast<std::size_t>(first) - 1]);
    for (int i = count; i >= 1; --i)
      ExpectValue(*doc, i, expected[static_cast<std::size_t>(i) - 1]);
  }
}

}  // namespace
