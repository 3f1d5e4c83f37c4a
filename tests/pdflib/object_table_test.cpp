// qpdf's cross-reference table through DPLGetObjectTable: for each file that
// tests/fixtures/make_object_tables.py writes, the text the library gives is the table that
// script knows the file to hold, with offsets from the start of the file; and the binding
// parses it into the same entries.

#include <gtest/gtest.h>

#include <string>

#include "platform/pdflib/pdf_library_binding.h"
#include "tests/pdflib/pdflib_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace pdflibtest;

const std::filesystem::path& TableDir() {
  static const std::filesystem::path dir =
      ScriptFixtures("make_object_tables.py", "pdflib-object-tables");
  return dir;
}

std::string tableText(pdflib::PdfLibraryBinding& lib) {
  const char* text = lib.DPLGetObjectTable(lib.instanceId);
  const int length = lib.DPLAnsiStringResultLength(lib.instanceId);
  if (!text || length <= 0) return {};
  return std::string(text, static_cast<std::size_t>(length));
}

TEST(ObjectTable, IsQpdfsTableCountedFromTheStartOfTheFile) {
  // Each asked right after loading: the call reads the pages and the form itself (field-off's
  // table is rebuilt only when the form is walked).
  for (const char* name : {"plain", "incremental", "freed", "generations", "newer-generation",
                           "leading-bytes", "header-in-junk", "no-header", "startxref-nowhere",
                           "field-off", "object-stream", "direct-root"}) {
    SCOPED_TRACE(name);
    const std::string expected = ReadText(TableDir() / (std::string(name) + ".table"));
    pdflib::PdfLibraryBinding lib;
    ASSERT_EQ(lib.LoadFromFile(TableDir() / (std::string(name) + ".pdf")), 1);
    EXPECT_EQ(tableText(lib), expected);

    const pdflib::ObjectTable table = lib.GetObjectTable();
    ASSERT_TRUE(table.read);
    const auto lines = SplitLines(expected);
    ASSERT_EQ(table.entries.size() + 1, lines.size());
    EXPECT_EQ(table.reconstructed, lines[0].rfind("table 1 ", 0) == 0);
    EXPECT_EQ("table " + std::to_string(table.reconstructed ? 1 : 0) + " " +
                  std::to_string(table.rootNumber) + " " + std::to_string(table.rootGeneration),
              lines[0]);
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
      const pdflib::ObjectTableEntry& e = table.entries[i];
      std::string line = std::to_string(e.number) + " " + std::to_string(e.generation) + " " +
                         std::to_string(e.type) + " ";
      line += e.type == 1 ? std::to_string(e.offset)
                          : std::to_string(e.stream) + " " + std::to_string(e.index);
      EXPECT_EQ(line, lines[i + 1]);
    }
  }
}

// The binding's entries for an object stream: each field where the header says.
TEST(ObjectTable, TheBindingGivesEachEntrysFields) {
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(TableDir() / "object-stream.pdf"), 1);
  const pdflib::ObjectTable table = lib.GetObjectTable();
  ASSERT_TRUE(table.read);
  EXPECT_FALSE(table.reconstructed);
  EXPECT_EQ(table.rootNumber, 1);
  EXPECT_EQ(table.rootGeneration, 0);
  ASSERT_EQ(table.entries.size(), 5u);
  const pdflib::ObjectTableEntry& second = table.entries[1];
  EXPECT_EQ(second.number, 2);
  EXPECT_EQ(second.generation, 0);
  EXPECT_EQ(second.type, 2);
  EXPECT_EQ(second.stream, 4);
  EXPECT_EQ(second.index, 1);
  EXPECT_EQ(second.offset, 0);
  const pdflib::ObjectTableEntry& stream = table.entries[3];
  EXPECT_EQ(stream.number, 4);
  EXPECT_EQ(stream.type, 1);
  const std::string file = ReadText(TableDir() / "object-stream.pdf");
  ASSERT_GT(stream.offset, 0);
  EXPECT_EQ(file.compare(static_cast<std::size_t>(stream.offset), 8, "4 0 obj\n"), 0);
}

// A rebuilt table stays known as rebuilt: asked again, and for the same file handed out again
// after it was removed (the library keeps it aside and rewinds it).
TEST(ObjectTable, ARebuiltTableStaysKnownAsRebuilt) {
  testsupport::ScratchDir folder("pdflib-object-table");
  const std::filesystem::path file = folder / "nowhere.pdf";
  std::filesystem::copy_file(TableDir() / "startxref-nowhere.pdf", file);
  pdflib::PdfLibraryBinding lib;
  ASSERT_EQ(lib.LoadFromFile(file), 1);
  EXPECT_TRUE(lib.GetObjectTable().reconstructed);
  EXPECT_TRUE(lib.GetObjectTable().reconstructed);
  ASSERT_EQ(lib.RemoveDocument(lib.SelectedDocument()), 1);
  ASSERT_EQ(lib.LoadFromFile(file), 1);
  const pdflib::ObjectTable again = lib.GetObjectTable();
  EXPECT_TRUE(again.read);
  EXPECT_TRUE(again.reconstructed);
}

TEST(ObjectTable, NoTableIsAnEmptyResult) {
  pdflib::PdfLibraryBinding lib;
  // No document.
  EXPECT_EQ(tableText(lib), "");
  EXPECT_FALSE(lib.GetObjectTable().read);
  // A new blank document, which no file holds.
  ASSERT_EQ(lib.SetPageDimensions(100, 100), 1);
  EXPECT_EQ(tableText(lib), "");
  // A TIFF file held as a document.
  const std::string tiff = std::string("II*\0", 4) + std::string(64, '\0');
  ASSERT_EQ(lib.LoadFromBytes(std::vector<std::uint8_t>(tiff.begin(), tiff.end())), 1);
  EXPECT_EQ(tableText(lib), "");
  // An unknown instance.
  const char* text = lib.DPLGetObjectTable(lib.instanceId + 1000);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(lib.DPLAnsiStringResultLength(lib.instanceId + 1000), 0);
}

}  // namespace
