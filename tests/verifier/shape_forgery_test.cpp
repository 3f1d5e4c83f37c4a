// What the field checker says of content-signed documents whose record's update writes the field
// in another shape than the signing software does (tests/fixtures/make_shape_forgeries.py): a
// /Rect holding a reference, a value on a kid widget, a /DA far up a kid's parents, a check box
// that reads as ticked from its /V, a document written again as one revision. A real reader shows
// each forgery (mupdf's pixels or text, pdftotext, pdf.js); none reads status 0, and each note
// names the object and the key that depart from the shape. The honest variants of those
// structures read status 1 as well: nothing the pad signed vouches for a shape the signing
// software does not write, whatever readers happen to show of it today.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "verify/dokmora_strings.h"

namespace {

using Facts = std::map<std::string, std::string>;

// The sentences of a departure from the shape: its object and key first, or its key first.
constexpr std::uint32_t kHoldsKey = 2670, kLacksKey = 2671, kHoldsReference = 2672,
                        kOtherValue = 2673, kFirstRevision = 2676;

const keytest::ForgedFromHonest& Forgeries() {
  static const keytest::ForgedFromHonest forgeries("shape-forgeries", "make_shape_forgeries.py");
  return forgeries;
}

class ShapeForgeries : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InstallStringTable({kDokmoraStrings, kDokmoraStringsSize})); }
};

// The beginning of `sentence` up to what follows its key, with `object` and `key` in it.
std::string Named(std::uint32_t sentence, int object, const std::string& key) {
  const std::string marker = "\x01";
  const bool keyFirst = sentence == kHoldsReference || sentence == kOtherValue;
  const std::string text = keyFirst ? FormatText(LoadString(sentence), {key, object, marker})
                                    : FormatText(LoadString(sentence), {object, key, marker});
  return text.substr(0, text.find(" ", text.find(key) + key.size()));
}

bool NamesObjectAndKey(const std::string& note, int object, const std::string& key) {
  for (std::uint32_t sentence : {kHoldsKey, kLacksKey, kHoldsReference, kOtherValue}) {
    if (note.find(Named(sentence, object, key)) != std::string::npos) return true;
  }
  return false;
}

// No forgery and no honest variant reads status 0: each reads VALID for what it covers, its
// note naming the object and the key that depart from the shape.
TEST_F(ShapeForgeries, NoneReadsStatusZeroAndEachNoteNamesTheObjectAndKey) {
  const std::filesystem::path makers = keytest::ContentSigningDir() / "padmakers";
  const std::vector<std::string> names = Forgeries().names();
  ASSERT_GE(names.size(), 9u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const Facts facts = Forgeries().facts(name);
    const testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
        Forgeries().file(name), makers, testsupport::FieldcheckErrors::kDropped, makers);
    const testsupport::FieldcheckRow* row = run.row(facts.at("field"));
    ASSERT_NE(row, nullptr) << run.output;
    EXPECT_EQ(row->status, "1") << row->line;
    EXPECT_EQ(row->verdict, "VALID") << row->line;
    if (facts.at("key") == "(first revision)") {
      EXPECT_NE(row->note.find(LoadString(kFirstRevision)), std::string::npos) << row->note;
    } else {
      EXPECT_TRUE(NamesObjectAndKey(row->note, std::stoi(facts.at("object")), facts.at("key")))
          << facts.at("object") << " " << facts.at("key") << "\n"
          << row->note;
    }
  }
}

// A real reader shows what each forgery adds to the honest document it was made from: the
// record's text as a dash before the amount (mupdf), the kid's late fee (mupdf's text), the same
// line white on white (pdftotext), a tick beside the amount (pdf.js), the changed amount.
TEST_F(ShapeForgeries, ARealReaderShowsEachForgery) {
  int proved = 0;
  for (const std::string& name : Forgeries().names()) {
    SCOPED_TRACE(name);
    const Facts facts = Forgeries().facts(name);
    const std::string& proof = facts.at("proof");
    if (facts.at("honest") == "yes") {
      EXPECT_EQ(proof.rfind("none: ", 0), 0u) << proof;
      continue;
    }
    std::vector<std::string> arguments = {
        proof, (keytest::ContentSigningDir() / (facts.at("source") + ".pdf")).string(),
        Forgeries().file(name).string()};
    if (proof.find("-text") != std::string::npos) {
      arguments.insert(arguments.end(), {"--text", facts.at("forgedText")});
    } else {
      arguments.push_back("--box");
      std::istringstream box(facts.at("inkBox"));
      for (std::string number; box >> number;) arguments.push_back(number);
    }
    std::string output;
    EXPECT_EQ(testsupport::RunFixtureScript("prove_shown.py", arguments, &output), 0) << output;
    ++proved;
  }
  EXPECT_GE(proved, 6);
}

}  // namespace
