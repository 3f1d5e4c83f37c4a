// Readings of large forms: a walk over a form keeps a record of each field and, once done, hands
// qpdf's objects of the form back (the document read again without them); a walk that grows
// large parks the unfinished large walks of the other documents an instance holds; a parked
// document is read again when next used, and every answer about it stays the same.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/pdflib/document.h"
#include "platform/pdflib/dpl.h"
#include "platform/pdflib/library_instance.h"

namespace {

// One page holding `count` signature fields, each its own widget, every /V naming one signature
// dictionary; a classic table.
std::string ManyFields(int count) {
  std::vector<std::string> objects(static_cast<std::size_t>(count) + 10);
  std::string refs;
  for (int i = 0; i < count; ++i) refs += std::to_string(10 + i) + " 0 R ";
  objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + refs + "] >> >>";
  objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>";
  objects[3] = "<< /Type /Page /Parent 2 0 R /Annots [" + refs + "] >>";
  objects[4] = "<< /Type /Sig /Filter /Adobe.PPKLite /Contents <3082aa> /ByteRange [0 1 2 3] >>";
  for (int i = 0; i < count; ++i) {
    objects[static_cast<std::size_t>(10 + i)] =
        "<< /FT /Sig /T (Sig" + std::to_string(i + 1) + ") /Type /Annot /Subtype /Widget /Rect [" +
        std::to_string(i % 500) + " 10 " + std::to_string(i % 500 + 20) +
        " 30] /P 3 0 R /V 4 0 R >>";
  }
  std::string pdf = "%PDF-1.7\n";
  std::vector<std::size_t> offsets(objects.size(), 0);
  for (std::size_t n = 1; n < objects.size(); ++n) {
    if (objects[n].empty()) continue;
    offsets[n] = pdf.size();
    pdf += std::to_string(n) + " 0 obj\n" + objects[n] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size()) + "\n0000000000 65535 f \n";
  for (std::size_t n = 1; n < objects.size(); ++n) {
    char line[32];
    if (objects[n].empty()) {
      std::snprintf(line, sizeof line, "0000000000 65535 f \n");
    } else {
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", offsets[n]);
    }
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size()) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// What a document says of field `index`.
struct Answers {
  int type = 0, page = 0, object = 0;
  std::u16string title, value;
  bool damaged = false;
  double left = 0, width = 0;
  bool operator==(const Answers& o) const {
    return std::tie(type, page, object, title, value, damaged, left, width) ==
           std::tie(o.type, o.page, o.object, o.title, o.value, o.damaged, o.left, o.width);
  }
};

Answers Ask(pdflib::Document& doc, int index) {
  Answers a;
  a.type = doc.FieldType(index);
  a.page = doc.FieldPage(index);
  a.object = doc.FieldObject(index, 0);
  a.title = doc.FieldTitle(index);
  a.value = doc.FieldValue(index);
  a.damaged = doc.FieldValueDamaged(index);
  a.left = doc.FieldBound(index, DPL_ORIGIN_TOP_LEFT, DPL_BOUND_LEFT);
  a.width = doc.FieldBound(index, DPL_ORIGIN_TOP_LEFT, DPL_BOUND_WIDTH);
  return a;
}

constexpr int kFields = 30'000;  // a walk over them passes kLargeReadingNodes

TEST(Readings, AFinishedLargeWalkKeepsRecordsAndAnswersTheSame) {
  const std::string pdf = ManyFields(kFields);
  auto doc = pdflib::Document::OpenBytes(pdf, "");
  ASSERT_TRUE(doc);
  // Asked for a few fields first: the walk goes that far and no further.
  EXPECT_TRUE(doc->HasField(3));
  EXPECT_GT(doc->readingNodes(), 0u);
  EXPECT_LT(doc->readingNodes(), 20u);
  const Answers third = Ask(*doc, 3);
  EXPECT_EQ(third.title, u"Sig3");
  EXPECT_EQ(third.type, DPL_FIELD_SIGNATURE);
  EXPECT_EQ(third.page, 1);
  EXPECT_EQ(third.object, 12);
  EXPECT_EQ(third.left, 2.0);
  EXPECT_EQ(third.width, 20.0);
  // The whole form: the walk is done, and what it read of the fields is gone.
  EXPECT_EQ(doc->FieldCount(), kFields);
  EXPECT_FALSE(doc->FieldsIncomplete());
  EXPECT_EQ(doc->readingNodes(), 0u);
  EXPECT_FALSE(doc->HasField(kFields + 1));
  EXPECT_EQ(Ask(*doc, 3), third);
  const Answers last = Ask(*doc, kFields);
  EXPECT_EQ(last.title, u"Sig" + std::u16string(u"30000"));
  EXPECT_EQ(last.value, third.value);
  EXPECT_FALSE(last.value.empty());
}

TEST(Readings, ALargeWalkParksTheOtherUnfinishedOnes) {
  const std::string pdf = ManyFields(kFields);
  pdflib::LibraryInstance instance;
  instance.AddDocument(pdflib::Document::OpenBytes(pdf, ""));
  pdflib::Document* first = instance.selected();
  ASSERT_TRUE(first);
  // Walked most of the way: a large reading, not done.
  ASSERT_TRUE(first->HasField(25'000));
  EXPECT_GE(first->readingNodes(), pdflib::kLargeReadingNodes);
  const Answers before = Ask(*first, 25'000);

  instance.AddDocument(pdflib::Document::OpenBytes(pdf, ""));
  pdflib::Document* second = instance.selected();
  ASSERT_NE(second, first);
  EXPECT_FALSE(first->parked());
  // The second walk grows large: the first one's reading goes before it reads more.
  EXPECT_EQ(second->FieldCount(), kFields);
  EXPECT_TRUE(first->parked());
  EXPECT_EQ(first->readingNodes(), 0u);

  // Read again when used, the first document answers as before.
  EXPECT_EQ(Ask(*first, 25'000), before);
  EXPECT_FALSE(first->parked());
  EXPECT_EQ(first->FieldCount(), kFields);
  EXPECT_EQ(Ask(*first, 25'000), before);
  EXPECT_EQ(Ask(*second, 25'000), before);
}

TEST(Readings, SmallWalksParkNothing) {
  const std::string pdf = ManyFields(50);
  pdflib::LibraryInstance instance;
  instance.AddDocument(pdflib::Document::OpenBytes(pdf, ""));
  pdflib::Document* first = instance.selected();
  ASSERT_TRUE(first->HasField(40));
  instance.AddDocument(pdflib::Document::OpenBytes(ManyFields(kFields), ""));
  EXPECT_EQ(instance.selected()->FieldCount(), kFields);
  EXPECT_FALSE(first->parked());
  EXPECT_EQ(first->FieldCount(), 50);
}

}  // namespace
