// Whether every byte of an update is one of its listed objects, its section, a blank or a
// comment, on small files written here byte by byte: the layouts writers give an update (line
// ends of every kind, blank lines and comments between objects, a table without entry 0, a
// cross-reference stream listing itself or not, object streams, a hybrid section, bytes before
// %PDF, an object listed again where an earlier revision wrote it), and each thing that readers
// may read otherwise, named with where it stands.

#include "verify/content_signing/update_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "verify/content_signing/signing_update.h"
#include "verify/pdf/revision_history.h"

namespace {

using Kind = UpdateBytesFinding::Kind;

struct Row {
  int number;
  int type;  // 0 free, 1 in the file, 2 in an object stream
  std::size_t second;
  int third;
};

// A PDF written piece by piece: the original document (one page), then one update whose pieces
// each test places itself.
class File {
 public:
  explicit File(const std::string& before = {}) : header_(before.size()) {
    bytes_ = before + "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<Row> rows;
    rows.push_back({1, 1, Object(1, "<< /Type /Catalog /Pages 2 0 R >>"), 0});
    rows.push_back({2, 1, Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"), 0});
    rows.push_back({3, 1, Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>"), 0});
    rows.push_back({4, 1, Object(4, Stream("BT (1,000 EUR) Tj ET")), 0});
    original_ = rows.back().second;
    const std::size_t xref = Put("xref\n0 5\n0000000000 65535 f \n");
    for (const Row& row : rows) Put(Entry(row));
    Put("trailer\n<< /Size 5 /Root 1 0 R >>\n");
    End(xref);
    prev_ = xref;
    updateStart_ = bytes_.size();
  }

  static std::string Stream(const std::string& data, const std::string& more = {}) {
    return "<< /Length " + std::to_string(data.size()) + more + " >>\nstream\n" + data +
           "\nendstream";
  }

  std::size_t Put(const std::string& text) {
    const std::size_t at = bytes_.size();
    bytes_ += text;
    return at;
  }
  std::size_t Object(int number, const std::string& body, int generation = 0,
                     const std::string& eol = "\n") {
    return Put(std::to_string(number) + " " + std::to_string(generation) + " obj" + eol + body +
               eol + "endobj" + eol);
  }
  // A table entry (20 bytes) for an object in the file; offsets count from the header.
  std::string Entry(const Row& row, const std::string& eol = " \n") const {
    char text[40];
    std::snprintf(text, sizeof text, "%010zu %05d %c", row.type == 1 ? row.second - header_ : 0,
                  row.third, row.type == 1 ? 'n' : 'f');
    return text + eol;
  }
  // A table whose rows each stand in a subsection of their own.
  std::size_t Table(const std::vector<Row>& rows, const std::string& more = {},
                    const std::string& eol = " \n") {
    const std::size_t at = Put("xref\n");
    for (const Row& row : rows) Put(std::to_string(row.number) + " 1\n" + Entry(row, eol));
    Put("trailer\n<< /Size 20 /Root 1 0 R /Prev " + std::to_string(prev_ - header_) + more +
        " >>\n");
    return at;
  }
  // A cross-reference stream (/W [1 4 2]) of `rows`, as object `number`; `self` lists it too.
  std::size_t XrefStream(int number, std::vector<Row> rows, bool self, bool trailer = true) {
    const std::size_t at = bytes_.size();
    if (self) rows.push_back({number, 1, at, 0});
    std::string data, index;
    for (const Row& row : rows) {
      const std::size_t second = row.type == 1 ? row.second - header_ : row.second;
      data += static_cast<char>(row.type);
      for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(second >> shift);
      data += static_cast<char>(row.third >> 8);
      data += static_cast<char>(row.third);
      index += std::to_string(row.number) + " 1 ";
    }
    std::string dictionary = " /Type /XRef /W [1 4 2] /Index [" + index + "] /Size 20";
    if (trailer) dictionary += " /Root 1 0 R /Prev " + std::to_string(prev_ - header_);
    Object(number, Stream(data, dictionary));
    return at;
  }
  void End(std::size_t section, const std::string& eol = "\n") {
    Put("startxref" + eol + std::to_string(section - header_) + eol + "%%EOF" + eol);
  }

  std::string& bytes() { return bytes_; }
  std::size_t updateStart() const { return updateStart_; }
  std::size_t original() const { return original_; }  // where the original's object 4 stands

 private:
  std::string bytes_;
  std::size_t header_ = 0, prev_ = 0, updateStart_ = 0, original_ = 0;
};

const std::string kForged = File::Stream("BT (9,000,000 EUR) Tj ET");

UpdateBytes Explain(const std::string& bytes, std::size_t most = 50) {
  PdfRevisionReader file(bytes);
  EXPECT_TRUE(file.complete()) << file.chain().problem;
  EXPECT_EQ(file.revisions(), 2);
  if (!file.complete() || file.revisions() != 2) return {};
  return ExplainUpdateBytes(file, 2, most);
}

std::string Describe(const UpdateBytes& found) {
  std::string text;
  for (const UpdateBytesFinding& f : found.named) {
    text += "kind " + std::to_string(static_cast<int>(f.kind)) + " object " +
            std::to_string(f.object) + " bytes " + std::to_string(f.from) + "-" +
            std::to_string(f.to) + " " + f.header + "\n";
  }
  return text;
}

// The layouts writers give an update leave nothing unexplained.
TEST(UpdateBytes, WhatWritersWriteIsExplained) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  {
    // As our record's writer: entry 0 free, a comment padding an object before its "endobj".
    File f;
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    const std::size_t field = f.Object(5, "<< /FT /Tx /T (Sig) >>\n%" + std::string(40, ' '));
    const std::size_t xref = f.Table({{0, 0, 0, 65535}, {3, 1, page, 0}, {5, 1, field, 0}});
    f.End(xref);
    cases.push_back({"LF, entry 0 free, a comment in an object", f.bytes()});
  }
  {
    // As pdfsig writes: CR LF everywhere, "stream" on the dictionary's line, blanks before
    // "endobj", an entry 0 that names the next free object.
    File f;
    const std::size_t page =
        f.Object(3, "<</Type /Page /Parent 2 0 R /Contents 6 0 R >> ", 0, "\r\n");
    const std::size_t content =
        f.Put("6 0 obj\r\n<</Length 3 >> stream\r\nabc\r\nendstream\r\n\r\nendobj\r\n");
    const std::size_t xref =
        f.Table({{0, 0, 1, 65535}, {3, 1, page, 0}, {6, 1, content, 0}}, "", "\r\n");
    f.End(xref, "\r\n");
    cases.push_back({"CR LF, as pdfsig", f.bytes()});
  }
  {
    // As mutool writes an incremental update: a blank line after the revision before, between
    // the objects and before the table, which does not list object 0.
    File f;
    f.Put("\n");
    const std::size_t info = f.Object(6, "<</Title/Filed>>");
    f.Put("\n");
    const std::size_t data = f.Object(7, "<</Length 3>>\nstream\nabc\nendstream");
    f.Put("\n");
    const std::size_t xref = f.Table({{6, 1, info, 0}, {7, 1, data, 0}});
    f.End(xref);
    cases.push_back({"blank lines, no entry 0, as mutool", f.bytes()});
  }
  {
    // Comments and CR alone between the pieces, and an end of line after the revision before.
    File f;
    f.Put("\r\n% written by a tool\r");
    const std::size_t page =
        f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", 0, "\r");
    f.Put("%%comment\n\n");
    const std::size_t xref = f.Table({{3, 1, page, 0}});
    f.End(xref, "\r");
    cases.push_back({"comments and CR", f.bytes()});
  }
  {
    // A cross-reference stream that lists itself and an object stream with two objects.
    File f;
    const std::string objects = "5 0 6 23 << /FT /Tx /T (Sig) >>\n<< /Type /Annot >>";
    const std::size_t stream = f.Object(8, File::Stream(objects, " /Type /ObjStm /N 2 /First 9"));
    const std::size_t xref =
        f.XrefStream(9, {{0, 0, 0, 65535}, {5, 2, 8, 0}, {6, 2, 8, 1}, {8, 1, stream, 0}}, true);
    f.End(xref);
    cases.push_back({"a cross-reference stream listing itself, an object stream", f.bytes()});
  }
  {
    // One that does not list itself, and whose entry 0 is not there at all.
    File f;
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    const std::size_t xref = f.XrefStream(9, {{3, 1, page, 0}}, false);
    f.End(xref);
    cases.push_back({"a cross-reference stream not listing itself", f.bytes()});
  }
  {
    // A hybrid section: the table lists the plain objects, its /XRefStm those in an object
    // stream.
    File f;
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    const std::string objects = "5 0 << /FT /Tx /T (Sig) >>";
    const std::size_t stream = f.Object(8, File::Stream(objects, " /Type /ObjStm /N 1 /First 4"));
    const std::size_t hybrid = f.XrefStream(9, {{5, 2, 8, 0}}, false, false);
    const std::size_t xref = f.Table({{0, 0, 0, 65535}, {3, 1, page, 0}, {8, 1, stream, 0}},
                                     " /XRefStm " + std::to_string(hybrid));
    f.End(xref);
    cases.push_back({"a hybrid section", f.bytes()});
  }
  {
    // Bytes before %PDF shift every offset; an entry may name the blank before its header, and
    // an object of an earlier revision may be listed again where it stands.
    const std::string http = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n\r\n";
    File f(http);
    f.Put("\n");
    const std::size_t blank = f.Put(" ");
    f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", 0);
    const std::size_t xref = f.Table({{3, 1, blank, 0}, {4, 1, f.original(), 0}});
    f.End(xref);
    cases.push_back({"bytes before %PDF, an entry at the blank before its object", f.bytes()});
  }
  {
    // A number used again with the next generation, as pdfsig writes it.
    File f;
    const std::size_t again = f.Object(4, File::Stream("BT (1,000 EUR) Tj ET"), 255);
    const std::size_t xref = f.Table({{4, 1, again, 255}});
    f.End(xref);
    cases.push_back({"generation 255", f.bytes()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UpdateBytes found = Explain(c.bytes);
    EXPECT_TRUE(found.named.empty()) << Describe(found);
    EXPECT_EQ(found.unnamed, 0u);
  }
}

// The update of the forgery: its table lists object 0 in use, and a second "4 0 obj" that no
// section lists stands between its objects; a reader that rebuilds the table takes it.
TEST(UpdateBytes, ObjectZeroInUseAndAnUnlistedObject) {
  File f;
  const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  const std::size_t forged = f.Object(4, kForged);
  const std::size_t field = f.Object(5, "<< /FT /Tx /T (Sig) >>");
  const std::size_t xref = f.Table({{0, 1, 0, 0}, {3, 1, page, 0}, {5, 1, field, 0}});
  f.End(xref);
  const UpdateBytes found = Explain(f.bytes());
  ASSERT_EQ(found.named.size(), 2u) << Describe(found);
  EXPECT_EQ(found.named[0].kind, Kind::kObjectZeroInUse);
  const UpdateBytesFinding& unlisted = found.named[1];
  EXPECT_EQ(unlisted.kind, Kind::kUnlistedObject);
  EXPECT_EQ(unlisted.object, 4);
  EXPECT_EQ(unlisted.header, "4 0 obj");
  EXPECT_EQ(unlisted.from, static_cast<std::int64_t>(forged));
  EXPECT_EQ(unlisted.to, static_cast<std::int64_t>(field - 1));  // after its "endobj"

  // The same in a cross-reference stream whose entry 0 is in use.
  File s;
  const std::size_t page2 = s.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  const std::size_t xref2 = s.XrefStream(9, {{0, 1, 0, 0}, {3, 1, page2, 0}}, true);
  s.End(xref2);
  const UpdateBytes stream = Explain(s.bytes());
  ASSERT_EQ(stream.named.size(), 1u) << Describe(stream);
  EXPECT_EQ(stream.named[0].kind, Kind::kObjectZeroInUse);
}

// An unlisted header is found wherever a rebuilding reader finds one: between objects, in a
// comment, in a string, in another object's stream data; a number no int holds is still one.
// Between objects it runs to its "endobj", in a comment to the comment's end.
TEST(UpdateBytes, UnlistedHeadersWhereverTheyStand) {
  struct Case {
    const char* name;
    std::string hidden;  // written between two listed objects, or inside the second
    bool inside;
    int number;
    std::int64_t length;  // of the bytes named, -1 where the listed object around it decides
  } cases[] = {
      {"between objects", "4 0 obj\n" + kForged + "\nendobj\n", false, 4,
       static_cast<std::int64_t>(kForged.size()) + 15},
      {"in a comment", "% 4 0 obj\n", false, 4, 7},
      {"after a NUL", std::string("\0", 1) + "4\r\n0\tobj<<>>endobj\n", false, 4, 18},
      {"a number beyond int", "99999999999999999999 0 obj\n(x)\nendobj\n", false, -1, 37},
      // pdf.js takes VT and NBSP for blanks (JavaScript's \s), poppler VT (C's isspace).
      {"VT and NBSP between its numbers", "4\v0\xA0obj\n(x)\nendobj\n", false, 4, 18},
      {"in a string", "(4 0 obj)", true, 4, -1},
      {"in stream data", "\n4 0 obj\n", true, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File f;
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    std::size_t hidden = 0, field = 0;
    if (c.inside) {
      const std::string body = c.hidden.front() == '(' ? "<< /FT /Tx /T " + c.hidden + " >>"
                                                       : File::Stream("q" + c.hidden + "Q");
      field = f.Object(5, body);
      hidden = f.bytes().find(c.hidden.front() == '(' ? "4 0 obj" : "\n4 0 obj", field);
      hidden += c.hidden.front() == '(' ? 0 : 1;
    } else {
      hidden = f.Put(c.hidden);
      field = f.Object(5, "<< /FT /Tx /T (Sig) >>");
    }
    const std::size_t xref = f.Table({{3, 1, page, 0}, {5, 1, field, 0}});
    f.End(xref);
    const UpdateBytes found = Explain(f.bytes());
    ASSERT_EQ(found.named.size(), 1u) << Describe(found);
    EXPECT_EQ(found.named[0].kind, Kind::kUnlistedObject);
    EXPECT_EQ(found.named[0].object, c.number);
    const auto start = static_cast<std::int64_t>(hidden + (c.hidden.front() == '%'    ? 2
                                                           : c.hidden.front() == '\0' ? 1
                                                                                      : 0));
    EXPECT_EQ(found.named[0].from, start);
    if (c.length >= 0) {
      EXPECT_EQ(found.named[0].to - found.named[0].from, c.length);
    } else {
      EXPECT_GT(found.named[0].to, found.named[0].from);
    }
  }
}

// Bytes that are no object, section, blank or comment are named from their first to their last
// byte, wherever they stand; so is an entry that leads elsewhere than its object's header, and
// an object that begins inside another.
TEST(UpdateBytes, GarbageMisplacedEntriesAndOverlaps) {
  {
    File f;
    const std::size_t junk = f.Put("junk (x) <<\n");
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    const std::size_t between = f.Put("  ] 12 R\n\n");
    const std::size_t field = f.Object(5, "<< /FT /Tx /T (Sig) >>");
    const std::size_t xref = f.Table({{3, 1, page, 0}, {5, 1, field, 0}});
    f.End(xref);
    const UpdateBytes found = Explain(f.bytes());
    ASSERT_EQ(found.named.size(), 2u) << Describe(found);
    EXPECT_EQ(found.named[0].kind, Kind::kUnexplained);
    EXPECT_EQ(found.named[0].from, static_cast<std::int64_t>(junk));
    EXPECT_EQ(found.named[0].to, static_cast<std::int64_t>(junk + 11));
    EXPECT_EQ(found.named[1].kind, Kind::kUnexplained);
    EXPECT_EQ(found.named[1].from, static_cast<std::int64_t>(between + 2));
    EXPECT_EQ(found.named[1].to, static_cast<std::int64_t>(between + 8));
  }
  {
    // Object 3 listed two bytes into its header, object 5 with another generation than its
    // header's: each entry leads elsewhere, and each object stands unlisted.
    File f;
    const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
    const std::size_t field = f.Object(5, "<< /FT /Tx /T (Sig) >>");
    const std::size_t xref = f.Table({{3, 1, page + 2, 0}, {5, 1, field, 1}});
    f.End(xref);
    const UpdateBytes found = Explain(f.bytes());
    ASSERT_EQ(found.named.size(), 4u) << Describe(found);
    EXPECT_EQ(found.named[0].kind, Kind::kMisplacedEntry);
    EXPECT_EQ(found.named[0].object, 3);
    EXPECT_EQ(found.named[0].from, static_cast<std::int64_t>(page + 2));
    EXPECT_EQ(found.named[1].kind, Kind::kMisplacedEntry);
    EXPECT_EQ(found.named[1].object, 5);
    EXPECT_EQ(found.named[1].from, static_cast<std::int64_t>(field));
    for (const auto& [i, number, at] : {std::tuple{2, 3, page}, std::tuple{3, 5, field}}) {
      EXPECT_EQ(found.named[i].kind, Kind::kUnlistedObject);
      EXPECT_EQ(found.named[i].object, number);
      EXPECT_EQ(found.named[i].from, static_cast<std::int64_t>(at));
    }
  }
  {
    // Object 6 listed inside the stream data of object 5.
    File f;
    const std::size_t field = f.Object(5, File::Stream("q\n6 0 obj (x) endobj\nQ"));
    const std::size_t inner = f.bytes().find("6 0 obj", field);
    const std::size_t xref = f.Table({{5, 1, field, 0}, {6, 1, inner, 0}});
    f.End(xref);
    const UpdateBytes found = Explain(f.bytes());
    ASSERT_EQ(found.named.size(), 1u) << Describe(found);
    EXPECT_EQ(found.named[0].kind, Kind::kOverlap);
    EXPECT_EQ(found.named[0].object, 6);
    EXPECT_EQ(found.named[0].from, static_cast<std::int64_t>(inner));
  }
}

// Every object an object stream of the update holds is listed there, at its index: mupdf's
// repair reads them all.
TEST(UpdateBytes, AnObjectStreamHoldsOnlyWhatIsListedThere) {
  for (const int listedAt : {-1, 0}) {  // 6 not listed; listed at another index than it stands
    SCOPED_TRACE(listedAt);
    File f;
    const std::string objects = "5 0 6 23 << /FT /Tx /T (Sig) >>\n<< /Type /Page >>";
    const std::size_t stream = f.Object(8, File::Stream(objects, " /Type /ObjStm /N 2 /First 9"));
    const std::size_t streamEnd = f.bytes().size() - 1;  // after "endobj"
    std::vector<Row> rows = {{5, 2, 8, 0}, {8, 1, stream, 0}};
    if (listedAt >= 0) rows.push_back({6, 2, 8, listedAt});
    const std::size_t xref = f.XrefStream(9, rows, true);
    f.End(xref);
    const UpdateBytes found = Explain(f.bytes());
    ASSERT_EQ(found.named.size(), 1u) << Describe(found);
    EXPECT_EQ(found.named[0].kind, Kind::kUnlistedInStream);
    EXPECT_EQ(found.named[0].object, 6);
    EXPECT_EQ(found.named[0].container, 8);
    EXPECT_EQ(found.named[0].from, static_cast<std::int64_t>(stream));
    EXPECT_EQ(found.named[0].to, static_cast<std::int64_t>(streamEnd));
  }
}

// An object stream that holds one unlisted object many times is one finding, with its count, in
// the update's bytes and among the changes of the update.
TEST(UpdateBytes, ARepeatedFindingIsSaidOnce) {
  File f;
  constexpr int kTimes = 61;
  std::string pairs;
  for (int i = 0; i < kTimes; ++i) pairs += "999 0 ";
  const std::string header = "5 0 " + pairs;
  const std::string objects = header + "<< /FT /Tx /T (Sig) >>";
  const std::size_t stream =
      f.Object(8, File::Stream(objects, " /Type /ObjStm /N " + std::to_string(kTimes + 1) +
                                            " /First " + std::to_string(header.size())));
  const std::size_t xref = f.XrefStream(9, {{5, 2, 8, 0}, {8, 1, stream, 0}}, true);
  f.End(xref);
  const UpdateBytes found = Explain(f.bytes());
  ASSERT_EQ(found.named.size(), 1u) << Describe(found);
  EXPECT_EQ(found.named[0].kind, Kind::kUnlistedInStream);
  EXPECT_EQ(found.named[0].object, 999);
  EXPECT_EQ(found.named[0].times, static_cast<std::size_t>(kTimes));
  EXPECT_EQ(found.unnamed, 0u);

  PdfRevisionReader file(f.bytes());
  const SigningUpdateFindings update =
      CheckSigningUpdate(file, RevisionHistory{}, 2, {}, DocumentBeforeSigning{});
  std::size_t said = 0;
  for (const SigningUpdateChange& change : update.changes) {
    if (change.kind != SigningUpdateChange::Kind::kUnlistedInStream) continue;
    ++said;
    EXPECT_EQ(change.object, 999);
    EXPECT_EQ(change.times, static_cast<std::size_t>(kTimes));
  }
  EXPECT_EQ(said, 1u);
  EXPECT_EQ(update.unnamed, 0u);
}

// A forger can write millions of headers: the first are named, the rest counted, and the check
// of the update counts them among its changes.
TEST(UpdateBytes, ManyFindingsAreCountedNotKept) {
  File f;
  const std::size_t page = f.Object(3, "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>");
  constexpr std::size_t kHeaders = 200'000;
  std::string many;
  for (std::size_t i = 0; i < kHeaders; ++i) many += "% 4 0 obj\n";
  f.Put(many);
  const std::size_t xref = f.Table({{3, 1, page, 0}});
  f.End(xref);
  const UpdateBytes found = Explain(f.bytes(), 10);
  EXPECT_EQ(found.named.size(), 10u);
  EXPECT_EQ(found.unnamed, kHeaders - 10);

  PdfRevisionReader file(f.bytes());
  const SigningUpdateFindings update =
      CheckSigningUpdate(file, RevisionHistory{}, 2, {}, DocumentBeforeSigning{});
  EXPECT_EQ(update.changes.size(), kMostUpdateChangesNamed);
  EXPECT_GE(update.changes.size() + update.unnamed, kHeaders);
}

}  // namespace
