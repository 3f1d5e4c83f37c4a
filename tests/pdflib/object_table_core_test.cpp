// The pieces of DPLGetObjectTable linked directly: the header search, which must find the header
// qpdf counts its offsets from, and the text of the table with its bound.

#include <gtest/gtest.h>

#include <limits>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>

#include "platform/pdflib/object_table.h"
#include "platform/pdflib/pdf_header.h"

namespace {

const std::string kBody =
    "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
    "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n"
    "trailer\n<< /Root 1 0 R >>\n%%EOF\n";

// qpdf's own reading of the same bytes tells which header it took: the version it reports is
// that header's, and the offset of object 1 in its (rebuilt) table counts from it.
TEST(PdfHeader, IsTheOneQpdfCountsFrom) {
  struct Case {
    const char* what;
    std::string before;  // the bytes before "%PDF-1.6\n" and the body
    bool found;
    std::size_t offset;
    const char* version;
  };
  const Case cases[] = {
      {"at the start", "", true, 0, "1.6"},
      {"after other bytes", "Content-Type: application/pdf\n\n", true, 31, "1.6"},
      {"after headers without a version", "%PDF- %PDF-x.1 %PDF-1 %PDF-.5\n", true, 30, "1.6"},
      {"a header of its own in the bytes before", "junk %PDF-2.0 more\n", true, 5, "2.0"},
      {"starting at byte 1020", std::string(1019, 'j') + "\n", true, 1020, "1.6"},
      {"starting after the first 1024 bytes", std::string(1029, 'j') + "\n", false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.before + "%PDF-1.6\n" + kBody;
    BufferInputSource source("test", file);
    const pdflib::PdfHeader header = pdflib::FindPdfHeader(source);
    EXPECT_EQ(header.found, c.found);
    EXPECT_EQ(header.offset, static_cast<qpdf_offset_t>(c.offset));
    EXPECT_EQ(header.version, c.version);

    QPDF qpdf;
    qpdf.setSuppressWarnings(true);
    qpdf.processMemoryFile("test", file.data(), file.size());
    if (c.found) {
      EXPECT_EQ(qpdf.getPDFVersion(), c.version);
    }
    const auto table = qpdf.getXRefTable();
    const auto first = table.find(QPDFObjGen(1, 0));
    ASSERT_NE(first, table.end());
    EXPECT_EQ(static_cast<std::size_t>(first->second.getOffset() + header.offset),
              file.find("1 0 obj"));
  }
}

TEST(ObjectTableText, ListsEachEntryFromTheStartOfTheFileWithinItsBound) {
  std::map<QPDFObjGen, QPDFXRefEntry> table;
  table[QPDFObjGen(1, 0)] = QPDFXRefEntry(15);
  table[QPDFObjGen(4, 1)] = QPDFXRefEntry(-3);
  table[QPDFObjGen(7, 0)] = QPDFXRefEntry(std::numeric_limits<qpdf_offset_t>::max() - 5);
  table[QPDFObjGen(9, 0)] = QPDFXRefEntry(3, 2);
  pdflib::ObjectTableHead head;
  head.reconstructed = true;
  head.root = QPDFObjGen(1, 0);
  head.headerOffset = 10;
  // An offset past what the header adds up to stays the largest, rather than wrapping around.
  EXPECT_EQ(pdflib::ObjectTableText(table, head, 4),
            "table 1 1 0\n1 0 1 25\n4 1 1 7\n7 0 1 9223372036854775807\n9 0 2 3 2\n");
  EXPECT_EQ(pdflib::ObjectTableText(table, head, 3), std::nullopt);
  EXPECT_EQ(pdflib::ObjectTableText({}, {}, 0), "table 0 0 0\n");
}

}  // namespace
