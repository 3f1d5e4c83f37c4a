// Signature fields whose widgets lie on a page but that the form's /Fields does not list: what
// pdfsig writes into a document whose /AcroForm stands in the catalog, and what such a page may
// hold besides. Every field call works for them as for the form's own fields.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"

namespace {

using namespace pdflibtest;

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

const std::filesystem::path& SignedDir() {
  static const std::filesystem::path dir =
      ScriptFixtures("make_standalone_signatures.py", "pdflib-standalone-signatures");
  return dir;
}

// pdfsig signed twice; each signature is a field only the page lists. The library lists them as
// pdfsig does: names, the ranges their dictionaries hold, their objects.
TEST(StandaloneFields, BothOfPdfsigsSignaturesAreListed) {
  const auto facts = ReadFacts(SignedDir() / "two-signed.txt");
  const int signatures = std::stoi(facts.at("signatures"));
  ASSERT_EQ(signatures, 2);
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(SignedDir() / "two-signed.pdf"), 1);
  ASSERT_EQ(lib.FormFieldCount(), signatures);
  EXPECT_FALSE(lib.FormFieldsIncomplete());
  for (int i = 1; i <= signatures; ++i) {
    const std::string k = std::to_string(i);
    SCOPED_TRACE(facts.at("title" + k));
    EXPECT_EQ(facts.at("valid" + k), "yes");
    EXPECT_EQ(pdflib::ToUtf8(lib.FormFieldTitle(i)), facts.at("title" + k));
    EXPECT_EQ(lib.FormFieldType(i), DPL_FIELD_SIGNATURE);
    EXPECT_EQ(lib.FormFieldPage(i), 1);
    const std::string value = Narrow(lib.FormFieldValue(i));
    EXPECT_EQ(value.rfind("<</Type /Sig\n", 0), 0u) << value.substr(0, 200);
    EXPECT_NE(value.find("/ByteRange [" + facts.at("byterange" + k) + "]"), std::string::npos)
        << value.substr(0, 400);
    EXPECT_FALSE(lib.FormFieldValueDamaged(i));
    EXPECT_EQ(lib.FormFieldLineage(i), std::vector<int>{std::stoi(facts.at("object" + k))});
  }
}

// Page 1 (US Letter) lists a text field of the form, a signature widget whose /Parent is its
// field (which inherits /FT from its own parent), a text widget the form does not list, that
// signature widget again, a widget written inside the array, and a link. Page 2 (300 x 400)
// lists a second widget of that signature field, a widget whose field's /Parent loops back to
// it and whose value is a missing object, and a widget claiming the form's invisible signature
// field as its parent.
std::string standalonePdf() {
  return PdfWithTable({
      {1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [10 0 R 30 0 R] >> >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Annots 5 0 R >>"},
      {4,
       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] "
       "/Annots [23 0 R 24 0 R 32 0 R 20 0 R] >>"},
      {5,
       "[11 0 R 20 0 R 22 0 R 20 0 R << /Subtype /Widget /FT /Sig /T (Inside) "
       "/Rect [0 0 1 1] >> 40 0 R]"},
      {10, "<< /FT /Tx /T (Name) /V (Anna) /Kids [11 0 R] >>"},
      {11, "<< /Type /Annot /Subtype /Widget /Parent 10 0 R /Rect [10 10 100 30] >>"},
      {20, "<< /Type /Annot /Subtype /Widget /Parent 21 0 R /Rect [250 260 100 200] >>"},
      {21, "<< /T (Sig) /Parent 26 0 R /V 27 0 R >>"},
      {22, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (Loose) /V (x) /Rect [0 0 5 5] >>"},
      {23, "<< /Type /Annot /Subtype /Widget /Parent 21 0 R /Rect [1 1 2 2] >>"},
      {24, "<< /Type /Annot /Subtype /Widget /Parent 25 0 R /Rect [5 5 50 70] >>"},
      {25, "<< /T (Loop) /FT /Sig /Parent 24 0 R /V 28 0 R >>"},
      {26, "<< /T (Outer) /FT /Sig >>"},
      {27, "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <3082aa> /ByteRange [0 1 2 3] >>"},
      {30, "<< /T (Listed) /FT /Sig /Kids [31 0 R] >>"},
      {31, "<< /Type /Annot /Subtype /Widget /Parent 30 0 R /Rect [0 0 0 0] >>"},
      {32, "<< /Type /Annot /Subtype /Widget /Parent 30 0 R /Rect [0 0 9 9] >>"},
      {40, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>"},
  });
}

TEST(StandaloneFields, APagesSignatureFieldWorksAsAnyOther) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromBytes(bytesOf(standalonePdf())), 1);
  struct Expected {
    const char* title;
    int type;
    int page;
    std::vector<int> lineage;
    bool damaged;
  };
  const Expected expected[] = {
      {"Name", DPL_FIELD_TEXT, 1, {10}, false},
      {"Listed", DPL_FIELD_SIGNATURE, 0, {30}, false},  // invisible: its widget is on no page
      {"Outer.Sig", DPL_FIELD_SIGNATURE, 1, {21, 26}, false},
      {"Loop", DPL_FIELD_SIGNATURE, 2, {25}, true},
  };
  ASSERT_EQ(lib.FormFieldCount(), static_cast<int>(std::size(expected)));
  EXPECT_FALSE(lib.FormFieldsIncomplete());
  for (int i = 1; i <= lib.FormFieldCount(); ++i) {
    const Expected& e = expected[i - 1];
    SCOPED_TRACE(e.title);
    EXPECT_EQ(pdflib::ToUtf8(lib.FormFieldTitle(i)), e.title);
    EXPECT_EQ(lib.FormFieldType(i), e.type);
    EXPECT_EQ(lib.FormFieldPage(i), e.page);
    EXPECT_EQ(lib.FormFieldLineage(i), e.lineage);
    EXPECT_EQ(lib.FormFieldValueDamaged(i), e.damaged);
  }
  EXPECT_EQ(lib.FormFieldValue(1), u"Anna");
  EXPECT_EQ(lib.FormFieldValue(2), u"");
  EXPECT_EQ(Narrow(lib.FormFieldValue(3)),
            "<</Type /Sig\n/Filter /Adobe.PPKLite\n/Contents <3082aa> /ByteRange [0 1 2 3] >>");
  EXPECT_EQ(lib.FormFieldValue(4), u"");
  EXPECT_EQ(lib.FormFieldCSData(3), u"");

  // The bounds are those of the field's first widget on a page, on that page, which the call
  // selects.
  ASSERT_EQ(lib.SetOrigin(DPL_ORIGIN_TOP_LEFT), 1);
  EXPECT_EQ(lib.FormFieldBound(3, DPL_BOUND_LEFT), 100.0);
  EXPECT_EQ(lib.FormFieldBound(3, DPL_BOUND_TOP), 792.0 - 260.0);
  EXPECT_EQ(lib.FormFieldBound(3, DPL_BOUND_WIDTH), 150.0);
  EXPECT_EQ(lib.FormFieldBound(3, DPL_BOUND_HEIGHT), 60.0);
  EXPECT_EQ(lib.PageWidth(), 612.0);
  EXPECT_EQ(lib.FormFieldBound(4, DPL_BOUND_TOP), 400.0 - 70.0);
  EXPECT_EQ(lib.PageWidth(), 300.0);
  EXPECT_EQ(lib.FormFieldTitle(5), u"");
}

// A null stands for an absent entry: a catalog whose /AcroForm, or whose form's /Fields, is null
// (mutool clean writes /AcroForm null), or names no object, is a document without a form; its
// signature widget is still on the page and its field listed, as pdfsig lists it. No field call
// fails on it.
TEST(StandaloneFields, ANullFormIsAnAbsentOne) {
  for (const char* form : {"/AcroForm null", "/AcroForm << /Fields null >>", "/AcroForm 99 0 R",
                           "/AcroForm 7 0 R", "/AcroForm [1 2]", ""}) {
    SCOPED_TRACE(form);
    const std::string pdf = PdfWithTable({
        {1, std::string("<< /Type /Catalog /Pages 2 0 R ") + form + " >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>"},
        {3, "<< /Type /Page /Parent 2 0 R /Annots [20 0 R] >>"},
        {7, "null"},
        {20,
         "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /Rect [10 10 100 30] "
         "/V 27 0 R >>"},
        {27, "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <3082aa> /ByteRange [0 1 2 3] >>"},
    });
    pdflib::PdfLibraryBinding lib;
    ASSERT_EQ(lib.LoadFromBytes(bytesOf(pdf)), 1);
    ASSERT_EQ(lib.FormFieldCount(), 1);
    EXPECT_FALSE(lib.FormFieldsIncomplete());
    EXPECT_EQ(lib.FormFieldTitle(1), u"Signature1");
    EXPECT_EQ(lib.FormFieldType(1), DPL_FIELD_SIGNATURE);
    EXPECT_EQ(lib.FormFieldPage(1), 1);
    EXPECT_EQ(Narrow(lib.FormFieldValue(1)),
              "<</Type /Sig\n/Filter /Adobe.PPKLite\n/Contents <3082aa> /ByteRange [0 1 2 3] >>");
    EXPECT_FALSE(lib.FormFieldValueDamaged(1));
  }
}

// A page whose annotations are a flood of one link: the walk looks at 1,000,000 of them and no
// more. A signature widget just within that many is listed; one just past it is left out, and
// the walk says so.
TEST(StandaloneFields, AnAnnotationFloodEndsAtTheNodeLimit) {
  constexpr int kNodeLimit = 1'000'000;
  for (const int links : {kNodeLimit - 1, kNodeLimit}) {
    SCOPED_TRACE(links);
    std::string annots = "[";
    annots.reserve(static_cast<std::size_t>(links) * 6 + 16);
    for (int i = 0; i < links; ++i) annots += "6 0 R ";
    annots += "7 0 R]";
    pdflib::PdfLibraryBinding lib;
    ASSERT_EQ(lib.LoadFromBytes(bytesOf(PdfWithTable({
                  {1, "<< /Type /Catalog /Pages 2 0 R >>"},
                  {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                  {3, "<< /Type /Page /Parent 2 0 R /Annots 5 0 R >>"},
                  {5, annots},
                  {6, "<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>"},
                  {7, "<< /Type /Annot /Subtype /Widget /FT /Sig /T (Behind) /Rect [0 0 1 1] >>"},
              }))),
              1);
    const bool within = links < kNodeLimit;
    EXPECT_EQ(lib.FormFieldsIncomplete(), !within);
    EXPECT_EQ(lib.FormFieldCount(), within ? 1 : 0);
    EXPECT_EQ(lib.FormFieldTitle(1), within ? u"Behind" : u"");
  }
}

}  // namespace
