// How the revision reader starts and takes apart a file, on small files written here byte by
// byte: the repairs every reader makes (bytes before %PDF, a startxref a few bytes off or 0, a
// /Prev a signer copied from it), the places where readers part (a comment after startxref, a
// startxref out of poppler's reach, an entry listed twice, a /Prev of 0), free entries kept as
// runs, what an object's syntax lets readers read otherwise, the scan of a file's bytes for
// signatures, and the comparison with the PDF library's object table.

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <string>

#include "verify/content_signing/library_reading.h"
#include "verify/pdf/pdf_object.h"
#include "verify/pdf/pdf_revision_reader.h"
#include "verify/signatures/signature_scan.h"

namespace {

using Ambiguity = XrefAmbiguity::Kind;

// A PDF written as readers expect it: objects, a classic table, trailer, startxref, %%EOF. Each
// update appends its objects and a table of its own.
class Writer {
 public:
  Writer() { bytes_ = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n"; }

  // Adds the objects and a section naming them; `prev` is the previous section's offset
  // (none for the first). Returns the new section's offset.
  std::size_t Section(const std::map<int, std::string>& objects, const std::string& trailer) {
    std::map<int, std::size_t> offsets;
    for (const auto& [number, body] : objects) {
      offsets[number] = bytes_.size();
      bytes_ += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = bytes_.size();
    bytes_ += "xref\n";
    if (sections_ == 0) bytes_ += "0 1\n0000000000 65535 f \n";
    for (const auto& [number, offset] : offsets) {
      char entry[40];
      std::snprintf(entry, sizeof entry, "%d 1\n%010zu 00000 n \n", number, offset);
      bytes_ += entry;
    }
    std::string dictionary = "<< /Size 20 /Root 1 0 R " + trailer;
    if (sections_ > 0) dictionary += " /Prev " + std::to_string(last_);
    bytes_ += "trailer\n" + dictionary + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    last_ = xref;
    ++sections_;
    return xref;
  }

  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
  std::size_t last_ = 0;
  int sections_ = 0;
};

std::string Stream(const std::string& data, const std::string& more = {}) {
  return "<< /Length " + std::to_string(data.size()) + more + " >>\nstream\n" + data +
         "\nendstream";
}

// One page showing `amount`.
std::map<int, std::string> Document(const std::string& amount) {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"},
      {4, Stream("BT (" + amount + ") Tj ET")},
  };
}

// The startxref number of `bytes` replaced by `offset`.
std::string WithStartxref(std::string bytes, const std::string& offset) {
  const std::size_t at = bytes.rfind("startxref\n") + 10;
  const std::size_t end = bytes.find('\n', at);
  return bytes.replace(at, end - at, offset);
}

bool Has(const PdfRevisionReader& file, Ambiguity kind) {
  for (const XrefAmbiguity& ambiguity : file.chain().ambiguities) {
    if (ambiguity.kind == kind) return true;
  }
  return false;
}

std::string ContentOf(PdfRevisionReader& file, int revision) {
  const PdfObject* content = file.Object(4, revision);
  const std::string* data = content ? file.StreamData(*content) : nullptr;
  return data ? *data : std::string("(none)");
}

// Where every reader repairs the file the same way, the reader reads it as qpdf does: the same
// objects as the clean file, one revision, nothing ambiguous.
TEST(PdfReading, RepairsEveryReaderMakesAreNoAmbiguity) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  const std::string clean = writer.bytes();
  const std::string startxref = std::to_string(clean.rfind("xref\n0 1"));
  struct Case {
    const char* name;
    std::string bytes;
    bool rebuilt;
  } cases[] = {
      {"clean", clean, false},
      {"byte-order mark", "\xEF\xBB\xBF" + clean, false},
      {"HTTP header", "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n\r\n" + clean, false},
      {"startxref + 2", WithStartxref(clean, std::to_string(std::stoul(startxref) + 2)), true},
      {"startxref - 2", WithStartxref(clean, std::to_string(std::stoul(startxref) - 2)), true},
      {"startxref 0", WithStartxref(clean, "0"), true},
      // qpdf looks for startxref in the last 1,054 bytes only, and rebuilds.
      {"startxref far away", clean.substr(0, clean.size() - 6) + std::string(1200, ' ') + "%%EOF\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfRevisionReader file(c.bytes);
    ASSERT_TRUE(file.complete()) << file.chain().problem;
    EXPECT_EQ(file.revisions(), 1);
    EXPECT_EQ(file.chain().sections[0].rebuilt, c.rebuilt);
    EXPECT_TRUE(file.chain().ambiguities.empty());
    EXPECT_EQ(ContentOf(file, 1), "BT (1,000 EUR) Tj ET");
    EXPECT_EQ(file.chain().headerOffset, static_cast<std::int64_t>(c.bytes.find("%PDF-")));
  }
}

// Offsets no file can reach, in a file whose header stands after other bytes: each is read as
// past the end (the header's offset added to them overflows nothing), and the file is rebuilt.
TEST(PdfReading, OffsetsBeyondEveryFileAfterAShiftedHeader) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  const std::string clean = "\xEF\xBB\xBF" + writer.bytes();
  const std::string largest = "9223372036854775807";
  std::string entry = clean;
  const std::size_t at = entry.find(" 00000 n", entry.find("xref\n"));
  entry.replace(at - 10, 10, largest);
  std::string prev = clean;
  prev.replace(prev.rfind(" >>\nstartxref"), 0, " /Prev " + largest);
  for (const auto& [name, bytes] : std::vector<std::pair<const char*, std::string>>{
           {"startxref", WithStartxref(clean, largest)}, {"entry", entry}, {"/Prev", prev}}) {
    SCOPED_TRACE(name);
    PdfRevisionReader file(bytes);
    ASSERT_TRUE(file.complete()) << file.chain().problem;
    EXPECT_EQ(ContentOf(file, file.revisions()), "BT (1,000 EUR) Tj ET");
  }
}

// A signer that copied a bad startxref into its update's /Prev leaves the bytes before its update
// to be rebuilt: they make the first revision, the update the second.
TEST(PdfReading, AnUpdateAfterABrokenChainKeepsItsRevision) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  const std::size_t first = writer.bytes().size();
  writer.Section({{5, "(signed)"}}, "");
  for (const auto& [prev, ambiguous] :
       std::vector<std::pair<std::string, bool>>{{"+2", false}, {"0", true}}) {
    SCOPED_TRACE(prev);
    std::string bytes = writer.bytes();
    const std::size_t at = bytes.rfind("/Prev ") + 6;
    const std::size_t end = bytes.find(' ', at);
    const std::string value =
        prev == "0" ? "0" : std::to_string(std::stoul(bytes.substr(at, end - at)) + 2);
    bytes.replace(at, end - at, value);
    PdfRevisionReader file(bytes);
    ASSERT_TRUE(file.complete()) << file.chain().problem;
    ASSERT_EQ(file.revisions(), 2);
    EXPECT_TRUE(file.chain().sections[0].rebuilt);
    EXPECT_EQ(file.revision(1).end, first);
    EXPECT_EQ(Has(file, Ambiguity::kPrevZero), ambiguous);
    EXPECT_EQ(ContentOf(file, 2), "BT (1,000 EUR) Tj ET");
    ASSERT_NE(file.Object(5, 2), nullptr);
    EXPECT_EQ(file.Object(5, 1), nullptr);
  }
}

// Where readers part on where the chain starts or what a section lists, the chain says so.
TEST(PdfReading, WhereReadersPartTheChainSaysSo) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  const std::string clean = writer.bytes();
  const std::size_t startxref = clean.rfind("startxref\n");
  // An update that lists object 4 twice: first as generation 1, then as generation 0.
  std::string twice = clean;
  const std::size_t honest = twice.size();
  twice += "4 1 obj\n" + Stream("BT (1,000 EUR) Tj ET") + "\nendobj\n";
  const std::size_t forged = twice.size();
  twice += "4 0 obj\n" + Stream("BT (9,000,000 EUR) Tj ET") + "\nendobj\n";
  const std::size_t xref = twice.size();
  char entries[96];
  std::snprintf(entries, sizeof entries, "xref\n4 1\n%010zu 00001 n \n4 1\n%010zu 00000 n \n",
                honest, forged);
  twice += entries;
  twice += "trailer\n<< /Size 20 /Root 1 0 R /Prev " + std::to_string(clean.rfind("xref\n0 1")) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  struct Case {
    const char* name;
    std::string bytes;
    Ambiguity kind;
  } cases[] = {
      {"comment after startxref",
       clean.substr(0, startxref + 10) + "%note\n" + clean.substr(startxref + 10),
       Ambiguity::kStartxrefComment},
      // Within qpdf's reach, beyond poppler's.
      {"startxref beyond poppler's reach",
       clean.substr(0, clean.size() - 6) + std::string(1010, ' ') + "%%EOF\n",
       Ambiguity::kStartxrefFar},
      {"an entry listed twice", twice, Ambiguity::kEntryTwice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PdfRevisionReader file(c.bytes);
    ASSERT_TRUE(file.complete()) << file.chain().problem;
    EXPECT_TRUE(Has(file, c.kind));
  }
}

std::string Deflated(const std::string& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(size);
  return out;
}

// A cross-reference stream of a million free entries costs a run, not a million entries, and
// the objects it does not free keep their definitions.
TEST(PdfReading, FreeEntriesAreKeptAsRuns) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  std::string bytes = writer.bytes();
  const std::string prev = std::to_string(bytes.rfind("xref\n0 1"));
  std::string rows(3 * 1'000'000, '\0');  // /W [1 1 1]: type 0, free
  const std::size_t at = bytes.size();
  bytes += "9 0 obj\n" +
           Stream(Deflated(rows),
                  " /Type /XRef /W [1 1 1] /Index [5 1000000] /Size 1000005"
                  " /Root 1 0 R /Prev " +
                      prev + " /Filter /FlateDecode") +
           "\nendobj\nstartxref\n" + std::to_string(at) + "\n%%EOF\n";
  PdfRevisionReader file(bytes);
  ASSERT_TRUE(file.complete()) << file.chain().problem;
  ASSERT_EQ(file.revisions(), 2);
  const XrefSection& section = file.chain().sections[1];
  EXPECT_TRUE(section.entries.empty());
  ASSERT_EQ(section.freed.size(), 1u);
  EXPECT_EQ(section.freed[0], std::make_pair(5, 1'000'004));
  EXPECT_EQ(ContentOf(file, 2), "BT (1,000 EUR) Tj ET");
}

// What an object's bytes let readers read otherwise.
TEST(PdfReading, OdditiesOfAnObjectsSyntax) {
  struct Case {
    const char* text;
    std::uint32_t oddities;
  } cases[] = {
      {"1 0 obj << /A 1 /B 2 >> endobj", 0},
      {"1 0 obj << /A 1 /A 1 >> endobj", 0},  // written twice alike: read alike
      {"1 0 obj << /A 1 /A 2 >> endobj", kOddDuplicateKey},
      {"1 0 obj << /Root#00 2 >> endobj", kOddNulInName},
      {"1 0 obj << /Length 3 >> stream\nabc\nendstream endobj", 0},
      {"1 0 obj << /Length 3 >> stream\r\nabc\nendstream endobj", 0},
      {"1 0 obj << /Length 3 >> stream\rabc\nendstream endobj", kOddStreamStart},
      {"1 0 obj << /Length 4 >> stream abc\nendstream endobj", kOddStreamStart},
      {"1 0 obj << /Length 9 >> stream\nabc\nendstream endobj", kOddStreamLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<IndirectObject> object = ParseIndirectObject(c.text, 0);
    ASSERT_TRUE(object);
    EXPECT_EQ(object->value.oddities, c.oddities);
  }
}

// A stream with no "endstream" anywhere after it is read as far as its /Length names, as
// poppler and mupdf read it (pdf.js runs on to a later "endstream", into what follows), and
// marked; one whose length runs past the file is no object. Bytes after an object's header that
// are no value leave no object, and say why.
TEST(PdfReading, AStreamWithoutEndstreamAndAValueLeftOpen) {
  const std::string text = "1 0 obj << /Length 3 >> stream\nabc\nendstrXam endobj";
  const std::optional<IndirectObject> spoiled = ParseIndirectObject(text, 0);
  ASSERT_TRUE(spoiled);
  EXPECT_EQ(spoiled->value.oddities, kOddStreamLength);
  EXPECT_EQ(text.substr(spoiled->value.dataOffset, spoiled->value.dataLength), "abc");
  EXPECT_FALSE(ParseIndirectObject("1 0 obj << /Length 99 >> stream\nabc\nendstrXam", 0));

  Writer writer;
  std::map<int, std::string> objects = Document("1,000 EUR");
  objects[5] = "<< /Annots [6 0 R";
  writer.Section(objects, "");
  PdfRevisionReader file(writer.bytes());
  ASSERT_TRUE(file.complete()) << file.chain().problem;
  EXPECT_EQ(ContentOf(file, 1), "BT (1,000 EUR) Tj ET");
  EXPECT_EQ(file.OdditiesOf(4, 1), 0u);
  EXPECT_EQ(file.Object(5, 1), nullptr);
  EXPECT_EQ(file.OdditiesOf(5, 1), kOddMalformed);
}

// The scan finds signatures and content-signing records wherever the bytes hold them: in
// objects no table lists, written into their fields, inside object streams; an object stream
// that cannot be decoded is named unread.
TEST(PdfReading, TheScanFindsSignaturesWhereverTheyStand) {
  const std::string signature = "<< /Type /Sig /ByteRange [0 10 20 5] /Contents <0102> >>";
  const std::string inStream = "12 0 " + signature;
  std::string bytes = "%PDF-1.7\n";
  bytes += "5 0 obj\n" + signature + "\nendobj\n";
  bytes += "6 0 obj\n<< /FT /Sig /T (Inline) /V " + signature + " >>\nendobj\n";
  bytes += "7 0 obj\n<< /FT /Tx /T (ondrevik_CS_1) /V (record text) >>\nendobj\n";
  bytes += "8 0 obj\n<< /FT /Tx /T (ondrevik_CS_2) /V 9 0 R >>\nendobj\n";
  bytes += "9 0 obj\n(the record of field 2)\nendobj\n";
  const std::string header = "12 0 ";
  bytes +=
      "10 0 obj\n" +
      Stream(Deflated(header + signature), " /Type /ObjStm /N 1 /First 5 /Filter /FlateDecode") +
      "\nendobj\n";
  const std::size_t broken = bytes.size();
  bytes += "11 0 obj\n" +
           Stream("not deflate data",
                  " /Type /ObjStm /N 1 /First 5 /Filter "
                  "/FlateDecode") +
           "\nendobj\n";
  const SignatureScan scan = ScanSignatures(bytes);
  std::vector<int> signatures, records;
  for (const FoundSignature& found : scan.found) {
    (found.kind == FoundSignature::Kind::kSignature ? signatures : records).push_back(found.object);
    if (found.kind == FoundSignature::Kind::kSignature) {
      EXPECT_EQ(found.contents, "\x01\x02");
      EXPECT_EQ(found.byteRange, (std::vector<std::int64_t>{0, 10, 20, 5}));
    }
  }
  EXPECT_EQ(signatures, (std::vector<int>{5, 6, 12}));
  EXPECT_EQ(records, (std::vector<int>{7, 8}));
  ASSERT_EQ(scan.values.size(), 1u);
  EXPECT_EQ(scan.values[0], std::make_pair(9, std::string("the record of field 2")));
  ASSERT_EQ(scan.unread.size(), 1u);
  EXPECT_EQ(scan.unread[0].first, broken);
  // A stream larger than the PDF library reads is passed over, not named unread.
  SignatureScanLimits small;
  small.maxStreamBytes = 8;
  const SignatureScan passed = ScanSignatures(bytes, small);
  EXPECT_EQ(passed.unread.size(), 1u);  // the broken one still
  for (const FoundSignature& found : passed.found) EXPECT_NE(found.object, 12);
}

// The PDF library's object table against the reader's: alike, nothing is said; where qpdf finds
// an object elsewhere, holds a generation something names, rebuilt its table alone, or gave none,
// that is said.
TEST(PdfReading, TheLibrarysReadingAgainstTheReaders) {
  Writer writer;
  writer.Section(Document("1,000 EUR"), "");
  PdfRevisionReader file(writer.bytes());
  ASSERT_TRUE(file.complete());
  RevisionHistory history;
  pdflib::ObjectTable same;
  same.read = true;
  same.rootNumber = 1;
  for (const auto& [number, entry] : file.chain().sections[0].entries) {
    same.entries.push_back({number, entry.generation, 1, entry.offset, 0, 0});
  }
  EXPECT_TRUE(CompareLibraryReading(file, history, same).empty());

  auto says = [&](const pdflib::ObjectTable& table) {
    const std::vector<SigningUpdateChange> changes = CompareLibraryReading(file, history, table);
    return changes.empty() ? -1 : static_cast<int>(changes.front().object);
  };
  pdflib::ObjectTable moved = same;
  moved.entries[2].offset += 1;
  EXPECT_EQ(says(moved), moved.entries[2].number);
  pdflib::ObjectTable missing = same;
  missing.entries.pop_back();
  EXPECT_EQ(says(missing), 4);
  pdflib::ObjectTable rebuilt = same;
  rebuilt.reconstructed = true;
  EXPECT_EQ(says(rebuilt), 0);
  pdflib::ObjectTable otherRoot = same;
  otherRoot.rootGeneration = 1;
  EXPECT_EQ(says(otherRoot), 1);
  EXPECT_EQ(says(pdflib::ObjectTable{}), 0);
  // An older generation beside the reader's: said only where something names it.
  pdflib::ObjectTable older = same;
  older.entries.push_back({4, 1, 1, 9, 0, 0});
  EXPECT_EQ(says(older), -1);
  history.firstReference[(std::uint64_t{4} << 32) | 1] = 1;
  EXPECT_EQ(says(older), 4);
}

}  // namespace
