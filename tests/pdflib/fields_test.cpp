// Form fields through the library: enumeration, types, pages, titles, values and the
// content-signing data, against the fixture's known layout and against qpdf's list of widgets.

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <set>
#include <sstream>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"

namespace {

using namespace pdflibtest;

struct ExpectedField {
  const char* title;
  int type;
  int page;
  const char16_t* value;  // nullptr: not compared here (signature dictionaries, CS data)
};

// fields.pdf in /Fields order; the parents Group and Outer are no fields of their own.
const ExpectedField kFields[] = {
    {"Sig1", DPL_FIELD_SIGNATURE, 1, nullptr},
    {"Sig2", DPL_FIELD_SIGNATURE, 2, u""},
    {"ondrevik_CS_Sig1", DPL_FIELD_TEXT, 1, nullptr},
    {"Group.A", DPL_FIELD_TEXT, 2, u"Hello"},
    {"Group.B", DPL_FIELD_CHECKBOX, 2, u"On"},
    {"Hidden", DPL_FIELD_TEXT, 0, u"Hi"},
    {"Push", DPL_FIELD_PUSHBUTTON, 0, u""},
    {"Radio", DPL_FIELD_RADIOBUTTON, 0, u""},
    {"Choice", DPL_FIELD_CHOICE, 1, u"a\nb"},
    {"SigDirect", DPL_FIELD_SIGNATURE, 2, nullptr},
    {"SigIndirect", DPL_FIELD_SIGNATURE, 2, nullptr},
    {"Outer.Inner", DPL_FIELD_SIGNATURE, 1, nullptr},
    {"SigStream", DPL_FIELD_SIGNATURE, 0, u""},
    {"SigMissing", DPL_FIELD_SIGNATURE, 0, u""},
};

TEST(FormFields, EnumerationTypesPagesTitlesAndValues) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_TRUE(lib.usable());
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  ASSERT_EQ(lib.FormFieldCount(), static_cast<int>(std::size(kFields)));
  for (int i = 1; i <= lib.FormFieldCount(); ++i) {
    const ExpectedField& e = kFields[i - 1];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(pdflib::ToUtf8(lib.FormFieldTitle(i)), e.title);
    EXPECT_EQ(lib.FormFieldType(i), e.type);
    EXPECT_EQ(lib.FormFieldPage(i), e.page);
    if (e.value) {
      EXPECT_EQ(lib.FormFieldValue(i), e.value);
    }
  }
  // Outside the range: failure values, and an empty text.
  for (int index : {0, -1, 15, 1 << 30}) {
    EXPECT_EQ(lib.FormFieldType(index), 0);
    EXPECT_EQ(lib.FormFieldPage(index), 0);
    EXPECT_EQ(lib.FormFieldTitle(index), u"");
    EXPECT_EQ(lib.FormFieldBound(index, DPL_BOUND_WIDTH), 0.0);
  }
}

// A signature field whose /V names a stream or a missing object has lost its value: damaged,
// where an unsigned field (no /V) and every readable value are not. Both give an empty value.
TEST(FormFields, AValueThatCannotBeHadIsDamagedAnUnsignedFieldIsNot) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  const std::set<std::string> damaged = {"SigStream", "SigMissing"};
  for (int i = 1; i <= lib.FormFieldCount(); ++i) {
    const std::string title = pdflib::ToUtf8(lib.FormFieldTitle(i));
    SCOPED_TRACE(title);
    EXPECT_EQ(lib.FormFieldValueDamaged(i), damaged.count(title) > 0);
  }
  for (int index : {0, -1, 15}) EXPECT_FALSE(lib.FormFieldValueDamaged(index));
}

// An update whose /Fields lists as many empty dictionaries as the walk takes hides the
// signature field behind them: the count stops at the limit, and the walk says that it
// stopped. A form of exactly as many fields is whole, and so is an ordinary one.
TEST(FormFields, AWalkCutShortAtItsLimitSaysSo) {
  const int limit = std::stoi(ReadText(Fixture("field-limit.txt")));
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("many-fields.pdf")), 1);
  // Asked first: the walk is made for it.
  EXPECT_TRUE(lib.FormFieldsIncomplete());
  EXPECT_EQ(lib.FormFieldCount(), limit);
  EXPECT_EQ(lib.FormFieldTitle(limit), u"");
  EXPECT_EQ(lib.FormFieldType(limit), DPL_FIELD_UNKNOWN);
  EXPECT_EQ(lib.FormFieldTitle(limit + 1), u"");

  ASSERT_EQ(lib.LoadFromFile(Fixture("limit-fields.pdf")), 1);
  EXPECT_EQ(lib.FormFieldCount(), limit);
  EXPECT_FALSE(lib.FormFieldsIncomplete());
  EXPECT_EQ(lib.FormFieldTitle(limit), u"Behind");
  EXPECT_EQ(lib.FormFieldType(limit), DPL_FIELD_SIGNATURE);
  EXPECT_EQ(lib.FormFieldPage(limit), 1);

  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  EXPECT_FALSE(lib.FormFieldsIncomplete());
  // Each answer is the selected document's.
  ASSERT_EQ(lib.RemoveDocument(lib.SelectedDocument()), 1);
  EXPECT_EQ(lib.FormFieldCount(), limit);
  EXPECT_FALSE(lib.FormFieldsIncomplete());
  ASSERT_EQ(lib.RemoveDocument(lib.SelectedDocument()), 1);
  EXPECT_TRUE(lib.FormFieldsIncomplete());
  ASSERT_EQ(lib.RemoveDocument(lib.SelectedDocument()), 1);
  EXPECT_FALSE(lib.FormFieldsIncomplete());  // no document
}

// lineage.tsv: each field's full name and the object numbers of its lineage from the field
// outward, 0 for a dictionary written inside another.
TEST(FormFields, ObjectNumbersOfAFieldsLineage) {
  std::vector<std::pair<std::string, std::vector<int>>> expected;
  for (const std::string& line : SplitLines(ReadText(Fixture("lineage.tsv")))) {
    const auto columns = SplitTabs(line);
    ASSERT_EQ(columns.size(), 2u);
    std::vector<int> numbers;
    std::istringstream words(columns[1]);
    for (int n = 0; words >> n;) numbers.push_back(n);
    expected.emplace_back(columns[0], numbers);
  }
  ASSERT_EQ(expected.size(), 3u);
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("lineage.pdf")), 1);
  ASSERT_EQ(lib.FormFieldCount(), static_cast<int>(expected.size()));
  for (int i = 1; i <= lib.FormFieldCount(); ++i) {
    const auto& [title, numbers] = expected[static_cast<std::size_t>(i) - 1];
    SCOPED_TRACE(title);
    ASSERT_EQ(pdflib::ToUtf8(lib.FormFieldTitle(i)), title);
    const int levels = static_cast<int>(numbers.size());
    for (int level = 0; level < levels; ++level) {
      EXPECT_EQ(lib.FormFieldObject(i, level), numbers[static_cast<std::size_t>(level)])
          << "level " << level;
    }
    for (int level : {levels, levels + 1, -1, INT_MIN, INT_MAX}) {
      EXPECT_EQ(lib.FormFieldObject(i, level), 0) << "level " << level;
    }
  }
  // Like every call naming a field, it selects the field's page (the two pages differ in
  // width), also for a level outside the lineage.
  lib.FormFieldType(1);
  const double firstFieldsPage = lib.PageWidth();
  lib.FormFieldType(3);
  const double lastFieldsPage = lib.PageWidth();
  ASSERT_NE(firstFieldsPage, lastFieldsPage);
  EXPECT_EQ(lib.FormFieldObject(1, 99), 0);
  EXPECT_EQ(lib.PageWidth(), firstFieldsPage);
  EXPECT_EQ(lib.FormFieldObject(3, 0), expected[2].second[0]);
  EXPECT_EQ(lib.PageWidth(), lastFieldsPage);
  for (int index : {0, -1, 4}) EXPECT_EQ(lib.FormFieldObject(index, 0), 0);
}

TEST(FormFields, ContentSigningDataIsTheFieldText) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(Fixture("fields.pdf")), 1);
  const std::string expected = ReadText(Fixture("cs-data.txt"));
  ASSERT_NE(expected.find("&#xD;\n"), std::string::npos);
  EXPECT_EQ(pdflib::ToUtf8(lib.FormFieldCSData(3)), expected);
  EXPECT_EQ(lib.DPLStringResultLength(lib.instanceId), static_cast<int>(expected.size()));
  // A signature field carries no content-signing data; a text field its text.
  EXPECT_EQ(lib.FormFieldCSData(1), u"");
  EXPECT_EQ(lib.FormFieldCSData(4), u"Hello");
}

// qpdf lists every widget that lies on a page with its field's full name, type and page. Each
// must match a field of the library, and each placed field of the library must be listed.
TEST(FormFields, AgreeWithQpdfsWidgetList) {
  const std::map<std::string, std::set<int>> typeCodes = {
      {"/Sig", {DPL_FIELD_SIGNATURE}},
      {"/Tx", {DPL_FIELD_TEXT}},
      {"/Ch", {DPL_FIELD_CHOICE}},
      {"/Btn", {DPL_FIELD_PUSHBUTTON, DPL_FIELD_CHECKBOX, DPL_FIELD_RADIOBUTTON}}};
  for (const char* name : {"fields.pdf", "fields-objstm.pdf", "rotated.pdf"}) {
    SCOPED_TRACE(name);
    pdflib::PdfLibraryBinding lib;
    ASSERT_EQ(lib.LoadFromFile(Fixture(name)), 1);
    std::map<std::string, int> index;
    for (int i = 1; i <= lib.FormFieldCount(); ++i)
      index[pdflib::ToUtf8(lib.FormFieldTitle(i))] = i;

    std::map<std::string, std::set<int>> qpdfPages;
    for (const auto& line : SplitLines(QpdfView("fields", Fixture(name)))) {
      auto parts = SplitTabs(line);
      ASSERT_EQ(parts.size(), 3u);
      ASSERT_TRUE(index.count(parts[0])) << parts[0];
      const int i = index[parts[0]];
      EXPECT_TRUE(typeCodes.at(parts[1]).count(lib.FormFieldType(i))) << parts[0];
      qpdfPages[parts[0]].insert(std::stoi(parts[2]));
    }
    for (const auto& [title, i] : index) {
      const int page = lib.FormFieldPage(i);
      if (page > 0) {
        ASSERT_TRUE(qpdfPages.count(title)) << title << " is placed but qpdf lists no widget";
        EXPECT_TRUE(qpdfPages[title].count(page)) << title;
      } else {
        EXPECT_FALSE(qpdfPages.count(title)) << title << " should be on a page";
      }
    }
  }
}

TEST(FormFields, TitlesAreDecodedTextStrings) {
  // A PDFDocEncoding title with a byte above 127 (0xFC is u with diaeresis) and a UTF-16BE
  // title with its byte-order mark, each as long as the title it replaces.
  std::string pdf = ReadText(Fixture("fields.pdf"));
  const std::pair<std::string, std::string> patches[] = {
      {"/T (Push)", "/T (P\xfcsh)"},
      {"/T (Radio)", std::string("/T  (\xfe\xff\x00R)", 10)},
  };
  for (const auto& [from, to] : patches) {
    ASSERT_EQ(from.size(), to.size());
    pdf.replace(pdf.find(from), from.size(), to);
  }
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(std::vector<std::uint8_t>(pdf.begin(), pdf.end())), 1);
  EXPECT_EQ(lib.FormFieldTitle(7), u"P\u00FCsh");
  EXPECT_EQ(lib.FormFieldTitle(8), u"R");
}

}  // namespace
