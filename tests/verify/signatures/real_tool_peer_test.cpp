// Files of the shapes that real signing tools and real downloads give (tests/fixtures/
// make_real_tool_pdfs.py: pdfsig's own signatures, a form written in the catalog, an invisible
// signature, bytes before "%PDF", a "startxref" that is off, a raw RSA signature, "%%EOF" in a
// content stream, /AcroForm null as mutool writes it), read by tools/fieldcheck and by poppler's
// pdfsig: for each signature pdfsig
// lists, fieldcheck gives one line with its verdict, and neither finds damage where the other
// reads the file whole.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder =
      testsupport::MadeFixtureFiles("real-tool-pdfs", "make_real_tool_pdfs.py");
  return folder;
}

std::map<std::string, std::string> Facts(const std::string& name) {
  return testsupport::ReadFacts(Folder() / (name + ".txt"));
}

// One signature field as pdfsig lists it.
struct PdfsigField {
  std::string name;
  bool signedValue = true;  // false: "The signature form field is not signed."
  std::string validation;   // pdfsig's words after "Signature Validation: "
  bool totalDocumentSigned = false;
  std::int64_t ranges[4] = {-1, -1, -1, -1};  // offset and length of each signed range

  bool judged() const {
    return validation == "Signature is Valid." || validation == "Digest Mismatch." ||
           validation == "Signature is Invalid.";
  }
  std::int64_t signedEnd() const { return ranges[2] + ranges[3]; }
};

std::vector<PdfsigField> Pdfsig(const std::filesystem::path& file) {
  std::string output;
  RunCommand("pdfsig -nocert " + ShellQuote(file.string()) + " 2>/dev/null", &output);
  std::vector<PdfsigField> fields;
  std::stringstream in(output);
  std::smatch m;
  const std::regex name(R"(Signature Field Name: (.*))");
  const std::regex validation(R"(Signature Validation: (.*))");
  const std::regex ranges(R"(Signed Ranges: \[(\d+) - (\d+)\], \[(\d+) - (\d+)\])");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Signature #", 0) == 0) fields.emplace_back();
    if (fields.empty()) continue;
    PdfsigField& field = fields.back();
    if (std::regex_search(line, m, name)) field.name = m[1];
    if (line.find("The signature form field is not signed.") != std::string::npos) {
      field.signedValue = false;
    }
    if (line.find("  - Total document signed") == 0) field.totalDocumentSigned = true;
    if (std::regex_search(line, m, validation)) field.validation = m[1];
    if (std::regex_search(line, m, ranges)) {
      field.ranges[0] = std::stoll(m[1]);
      field.ranges[1] = std::stoll(m[2]) - field.ranges[0];
      field.ranges[2] = std::stoll(m[3]);
      field.ranges[3] = std::stoll(m[4]) - field.ranges[2];
    }
  }
  return fields;
}

// pdfsig leaves an adbe.x509.rsa_sha1 signature unverified; `openssl dgst -sha1 -verify` judges
// it instead: the value pdfsig dumps (a DER OCTET STRING), over the ranges pdfsig names, with
// the key of the certificate the file's /Cert holds.
bool OpenSslVerifiesRawRsa(const std::filesystem::path& file, const PdfsigField& field,
                           const std::filesystem::path& certificate,
                           const testsupport::ScratchDir& work) {
  const std::filesystem::path dumped = work / (file.filename().string() + ".sig0");
  if (RunCommand("cd " + ShellQuote(work.path().string()) + " && pdfsig -nocert -dump " +
                 ShellQuote(file.string()) + " >/dev/null 2>&1") != 0 ||
      !std::filesystem::exists(dumped)) {
    ADD_FAILURE() << "pdfsig -dump wrote no value";
    return false;
  }
  const std::vector<std::uint8_t> der = testsupport::ReadFile(dumped);
  std::size_t header = 2;
  std::size_t length = der.size() > 1 ? der[1] : 0;
  if (der.size() > 1 && der[1] == 0x81) {
    header = 3;
    length = der.size() > 2 ? der[2] : 0;
  } else if (der.size() > 1 && der[1] == 0x82) {
    header = 4;
    length = der.size() > 3 ? (std::size_t{der[2]} << 8) | der[3] : 0;
  }
  if (der.empty() || der[0] != 0x04 || header + length > der.size()) {
    ADD_FAILURE() << "the value is no DER OCTET STRING";
    return false;
  }
  testsupport::WriteFile(work / "value.bin",
                         {der.begin() + static_cast<std::ptrdiff_t>(header),
                          der.begin() + static_cast<std::ptrdiff_t>(header + length)});
  const std::vector<std::uint8_t> bytes = testsupport::ReadFile(file);
  std::vector<std::uint8_t> content;
  for (int r = 0; r < 4; r += 2) {
    const std::int64_t from = field.ranges[r], count = field.ranges[r + 1];
    if (from < 0 || count < 0 || from + count > static_cast<std::int64_t>(bytes.size())) {
      ADD_FAILURE() << "pdfsig names ranges outside the file";
      return false;
    }
    content.insert(content.end(), bytes.begin() + from, bytes.begin() + from + count);
  }
  testsupport::WriteFile(work / "content.bin", content);
  const std::string in = "cd " + ShellQuote(work.path().string()) + " && ";
  if (RunCommand(in + "openssl x509 -pubkey -noout -in " + ShellQuote(certificate.string()) +
                 " -out key.pem") != 0) {
    ADD_FAILURE() << "no key in " << certificate;
    return false;
  }
  return RunCommand(in +
                    "openssl dgst -sha1 -verify key.pem -signature value.bin content.bin "
                    ">/dev/null 2>&1") == 0;
}

// The revision, counted along the cross-reference chain, that ends where `end` is; 0 when none.
int RevisionEndingAt(const std::map<std::string, std::string>& facts, std::int64_t end) {
  const int revisions = std::stoi(facts.at("revisions"));
  for (int k = 1; k <= revisions; ++k) {
    const std::string n = std::to_string(k);
    if (std::stoll(facts.at("end" + n)) == end || std::stoll(facts.at("marker" + n)) == end) {
      return k;
    }
  }
  return 0;
}

class RealToolFile : public ::testing::TestWithParam<const char*> {};

TEST_P(RealToolFile, FieldcheckReadsItAsPdfsigDoes) {
  const std::string name = GetParam();
  const std::filesystem::path file = Folder() / (name + ".pdf");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  const auto facts = Facts(name);
  SCOPED_TRACE(facts.at("shape") + " (" + facts.at("made") + ")");
  const testsupport::FieldcheckRun run =
      testsupport::RunFieldcheck(file, Folder() / "trust", testsupport::FieldcheckErrors::kDropped);
  EXPECT_EQ(run.exit, 0) << run.output;
  for (const testsupport::FieldcheckRow& row : run.rows) {
    EXPECT_NE(row.verdict, "DAMAGED") << row.line;
    EXPECT_NE(row.verdict, "REMOVED") << row.line;
  }
  std::vector<PdfsigField> signatures;
  for (const PdfsigField& field : Pdfsig(file)) {
    if (field.signedValue) signatures.push_back(field);
  }
  if (facts.at("signed") == "no") {
    EXPECT_TRUE(signatures.empty()) << "pdfsig lists a signature in an unsigned file";
    EXPECT_TRUE(run.rows.empty()) << run.output;
    return;
  }
  ASSERT_FALSE(signatures.empty()) << "pdfsig lists no signature";
  const bool chain = facts.contains("revisions");
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
  EXPECT_EQ(run.rows.size(), signatures.size()) << run.output;
  for (const PdfsigField& signature : signatures) {
    SCOPED_TRACE(signature.name + ": pdfsig says \"" + signature.validation + "\"");
    std::vector<const testsupport::FieldcheckRow*> rows;
    for (const testsupport::FieldcheckRow& row : run.rows) {
      if (row.title == signature.name) rows.push_back(&row);
    }
    ASSERT_EQ(rows.size(), 1u) << run.output;
    const testsupport::FieldcheckRow& row = *rows.front();
    bool valid = signature.validation == "Signature is Valid.";
    bool whole = signature.totalDocumentSigned;
    if (!signature.judged() && facts.contains("cert")) {
      testsupport::ScratchDir work("real-tool-" + name);
      valid = OpenSslVerifiesRawRsa(file, signature, Folder() / facts.at("cert"), work);
      whole = signature.ranges[0] == 0 && signature.signedEnd() == size;
    }
    if (valid) {
      EXPECT_EQ(row.verdict, "VALID") << row.line;
      EXPECT_EQ(row.status, whole ? "0" : "1") << row.line;
    } else {
      EXPECT_EQ(row.verdict, "INVALID") << row.line;
      EXPECT_NE(row.status, "0") << row.line;
      EXPECT_NE(row.status, "1") << row.line;
      // Every invalid signature says why.
      EXPECT_FALSE(row.note.empty()) << row.line;
    }
    // A signature whose field is on no page (the generator's Invisible1) or has no area (what
    // pdfsig adds: /Rect [0 0 0 0]) says so; the raw RSA signatures' fields have an area.
    EXPECT_EQ(row.note.find("has no place on a page") != std::string::npos,
              name.rfind("rsa-sha1", 0) != 0)
        << row.line;
    // A signature that covers an earlier revision names it as the cross-reference chain counts
    // the revisions, whatever "%%EOF" bytes stand inside the revisions.
    if (chain && valid && !whole) {
      const int revision = RevisionEndingAt(facts, signature.signedEnd());
      ASSERT_GT(revision, 0) << "the signed ranges end at " << signature.signedEnd()
                             << ", where no revision of the chain ends";
      const std::string covers =
          "revision " + std::to_string(revision) + " of " + facts.at("revisions") + " ";
      EXPECT_THAT(row.note, ::testing::HasSubstr(covers)) << row.line;
    }
  }
}

// The files of each shape, unsigned and signed.
const char* const kFiles[] = {
    // The form written in the catalog, and as an object of its own.
    "form-inline-unsigned", "form-inline-signed", "form-inline-signed-twice",
    "form-object-unsigned", "form-object-signed", "form-object-signed-twice",
    // A signature field whose widget is on no page, and later revisions after it.
    "invisible-unsigned", "invisible-signed", "invisible-then-signed", "invisible-then-updated",
    // Bytes before "%PDF".
    "bom-unsigned", "bom-pdfsig", "bom-covered", "http-unsigned", "http-pdfsig", "http-covered",
    // "startxref" off, and the offset pdfsig then writes as /Prev.
    "startxref-plus2-unsigned", "startxref-plus2-signed", "startxref-minus2-unsigned",
    "startxref-minus2-signed", "startxref-zero-unsigned", "startxref-zero-signed",
    // The legacy raw RSA signature with its certificate in /Cert.
    "rsa-sha1", "rsa-sha1-changed",
    // "%%EOF" inside a content stream.
    "eof-text-unsigned", "eof-text-signed-once", "eof-text-signed-twice",
    // /AcroForm null after signing, by an update and in a file written whole.
    "acroform-null-update", "acroform-null-clean"};

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, RealToolFile, ::testing::ValuesIn(kFiles), TestName);

}  // namespace
