// What the field checker says of the verifier's documents: the maker's seals, honest and forged
// without the key, never read VALID; a forged whole-file seal reads changed after sealing; a
// seal beside a signature gets its own line after the signature's; an expired signer is judged
// at a time stamp's time, never at its own; content-signing fields are judged like signature
// fields, and a forged update after one never makes it read VALID with nothing after it;
// adbe.x509.rsa_sha1 signatures with their certificates in /Cert read as signatures.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/integrity_fixtures.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "verify/dokmora_strings.h"

namespace {

using verifiertest::Document;
using verifiertest::DocumentDir;
using verifiertest::IntegrityDir;

using Line = testsupport::FieldcheckRow;

std::vector<Line> Fieldcheck(const std::string& name) {
  testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
      Document(name), DocumentDir() / "trust", testsupport::FieldcheckErrors::kInRows);
  EXPECT_EQ(run.exit, 0) << run.output;
  return std::move(run.rows);
}

const std::string kSealMeaning =
    "A seal is not a signature. It shows that the file was not changed by accident; it shows "
    "neither who made the file nor that nobody forged it.";

// The bundled sample cut short: where the cut lost the signature dictionary, the field is
// damaged and the exit status says so; where the dictionary survived, it is judged; at the end
// of the first revision the document is whole and unsigned. Never VALID, never silent about a
// field that was signed.
TEST(FieldCheck, ASignatureFieldCutShortIsDamagedNotUnsigned) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  const std::string damagedNote = LoadString(2380);
  const std::string beyondTheEnd = LoadString(2324);
  testsupport::ScratchDir dir("fieldcheck-cut");
  for (const verifiertest::CutSample& cut : verifiertest::CutSamples(dir.path())) {
    SCOPED_TRACE(cut.name);
    const testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
        cut.file, DocumentDir() / "trust", testsupport::FieldcheckErrors::kDropped);
    if (cut.cut == verifiertest::Cut::kFirstRevision) {
      EXPECT_EQ(run.exit, 0);
      EXPECT_TRUE(run.rows.empty()) << run.output;
      continue;
    }
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    const Line& line = run.rows[0];
    EXPECT_EQ(line.title, "Signature1");
    EXPECT_EQ(line.trust, "untrusted");
    const bool damaged = line.verdict == "DAMAGED";
    EXPECT_EQ(run.exit, damaged ? 5 : 0);
    if (damaged) {
      EXPECT_EQ(line.status, "4");
      EXPECT_EQ(line.note, damagedNote);
    }
    switch (cut.cut) {
      case verifiertest::Cut::kInsideSignature:
        EXPECT_TRUE(damaged) << line.line;
        break;
      case verifiertest::Cut::kAfterSignature:
        // The dictionary stands whole, but the file ends right after it: read or not, it is
        // never taken for valid.
        EXPECT_TRUE(damaged || line.verdict == "INVALID") << line.line;
        break;
      default:
        EXPECT_EQ(line.verdict, "INVALID");
        EXPECT_EQ(line.status, "2");
        EXPECT_EQ(line.note, beyondTheEnd);
    }
  }
}

TEST(FieldCheck, ADamagedFieldWithoutANameIsListedWithAnEmptyTitle) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  const testsupport::FieldcheckRun run =
      testsupport::RunFieldcheck(IntegrityDir() / "damaged-unnamed.pdf", DocumentDir() / "trust",
                                 testsupport::FieldcheckErrors::kDropped);
  EXPECT_EQ(run.exit, 5);
  ASSERT_EQ(run.rows.size(), 1u) << run.output;
  EXPECT_EQ(run.rows[0].title, "");
  EXPECT_EQ(run.rows[0].verdict, "DAMAGED");
  EXPECT_EQ(run.rows[0].note, LoadString(2380));
}

// A signature field, signed or unsigned, beside a content-signing field: the content-signing
// field gets its line whatever the signature field is, and its status follows the document (1
// when the page was changed after it, 0 when nothing follows it).
TEST(FieldCheck, AContentSigningFieldBesideASignatureFieldIsJudged) {
  struct Row {
    std::string title, status;
  };
  const std::map<std::string, std::vector<Row>> cases = {
      {"unsigned-beside-cs", {{"ondrevik_CS_1", "1"}}},
      {"unsigned-beside-cs-intact", {{"ondrevik_CS_1", "0"}}},
      {"signed-beside-cs", {{"Signature1", "1"}, {"ondrevik_CS_1", "0"}}},
  };
  for (const auto& [name, rows] : cases) {
    SCOPED_TRACE(name);
    const testsupport::FieldcheckRun run =
        testsupport::RunFieldcheck(IntegrityDir() / (name + ".pdf"), IntegrityDir() / "trust",
                                   testsupport::FieldcheckErrors::kDropped);
    EXPECT_EQ(run.exit, 0);
    ASSERT_EQ(run.rows.size(), rows.size()) << run.output;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(run.rows[i].title, rows[i].title);
      EXPECT_EQ(run.rows[i].status, rows[i].status);
      EXPECT_EQ(run.rows[i].verdict, "VALID") << run.rows[i].line;
    }
  }
}

TEST(FieldCheck, WhatItSaysOfSealsAndOfSignersJudgedAtATime) {
  struct Expected {
    std::string title, status, word, trust;
    std::vector<std::string> note;  // parts of the note; none: the note is empty
  };
  const std::string fileIntact =
      "The maker's seal over the whole file is intact: the file was not changed after sealing.";
  const std::string fieldIntact =
      "The maker's seal over the sealed byte ranges is intact: they were not changed after "
      "sealing.";
  const std::string extended =
      "The file was changed after sealing: the sealed file was %s bytes long, bytes were "
      "appended to it, and the maker's seal over the whole file was forged over them (length "
      "extension).";
  auto extendedFrom = [&](const char* original) {
    const std::string size = std::to_string(std::filesystem::file_size(Document(original)));
    std::string grouped = size.substr(0, size.size() % 3);
    for (std::size_t i = size.size() % 3; i < size.size(); i += 3) {
      grouped += (grouped.empty() ? "" : ",") + size.substr(i, 3);
    }
    std::string text = extended;
    return text.replace(text.find("%s"), 2, grouped);
  };
  const std::map<std::string, std::vector<Expected>> cases = {
      {"seal-intact.pdf",
       {{"(file seal)", "0", "SEALED", "untrusted", {fileIntact, kSealMeaning}}}},
      {"seal-intact-sha512.pdf",
       {{"(file seal)", "0", "SEALED", "untrusted", {fileIntact, kSealMeaning}}}},
      {"seal-extended.pdf",
       {{"(file seal)",
         "2",
         "SEAL-BROKEN",
         "untrusted",
         {extendedFrom("seal-intact.pdf"), kSealMeaning}}}},
      {"seal-extended-sha512.pdf",
       {{"(file seal)",
         "2",
         "SEAL-BROKEN",
         "untrusted",
         {extendedFrom("seal-intact-sha512.pdf"), kSealMeaning}}}},
      {"seal-changed.pdf",
       {{"(file seal)",
         "2",
         "SEAL-BROKEN",
         "untrusted",
         {"The maker's seal over the whole file does not match"}}}},
      {"seal-missing.pdf", {}},
      // The keystream of one sealed document seals any other: the forgery holds as the honest
      // seal does, and says no more than it.
      {"sealed-field.pdf",
       {{"Signature1", "0", "SEALED", "untrusted", {fieldIntact, kSealMeaning}}}},
      {"sealed-field-forged.pdf",
       {{"Signature1", "0", "SEALED", "untrusted", {fieldIntact, kSealMeaning}}}},
      // The signature's verdict first, the seal's beside it.
      {"signed-and-sealed.pdf",
       {{"Signature1",
         "1",
         "VALID",
         "trusted",
         {"The document was changed after this signature.", "revision 1 of 2"}},
        {"(file seal)", "0", "SEALED", "untrusted", {fileIntact, kSealMeaning}}}},
      {"signed-expired-backdated.pdf",
       {{"Signature1",
         "0",
         "VALID",
         "untrusted",
         {"The signer's certificate is not trusted: certificate has expired. ",
          "The certificate was judged at the current time"}}}},
      {"signed-expired-timestamped.pdf",
       {{"Signature1",
         "0",
         "VALID",
         "trusted",
         {"The certificate was judged at 2010-06-01 12:00:00 UTC, the time of a time stamp by "
          "Fixture Time Stamping."}}}},
      {"signed-expired-doc-timestamped.pdf",
       {{"Signature1",
         "1",
         "VALID",
         "trusted",
         {"What follows is the revision of a later signature (field Signature2)",
          "The certificate was judged at 2010-07-01 12:00:00 UTC, the time of a time stamp by "
          "Fixture Time Stamping."}},
        {"Signature2", "0", "VALID", "trusted", {}}}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const std::vector<Line> lines = Fieldcheck(name);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].title, expected[i].title);
      EXPECT_EQ(lines[i].status, expected[i].status);
      EXPECT_EQ(lines[i].verdict, expected[i].word);
      EXPECT_EQ(lines[i].trust, expected[i].trust);
      EXPECT_EQ(lines[i].note.empty(), expected[i].note.empty()) << lines[i].note;
      for (const std::string& part : expected[i].note) {
        EXPECT_NE(lines[i].note.find(part), std::string::npos) << lines[i].note;
      }
    }
  }
}

// Each content-signing field in the same five columns: its status (0 nothing after it, 1 later
// revisions follow, 2 invalid, 4 not checked), its word, whether a trusted pad maker vouches for
// the pad, and what the verdict says beyond its word.
TEST(FieldCheck, ContentSigningFieldsValidChangedAndForged) {
  struct Expected {
    std::string title, status, word, trust;
    std::vector<std::string> note;  // parts of the note
  };
  const std::string covers = "The pad's signature covers the image shown and the biometric data.";
  const std::string changed =
      "The document was changed after this signature: its record was written in revision ";
  const std::string noneLater = "No content-signing field was added later.";
  const std::string laterZ = "Content-signing fields added later, each judged on its own";
  const std::map<std::string, std::vector<Expected>> cases = {
      {"cs-valid", {{"ondrevik_CS_1", "0", "VALID", "trusted", {covers}}}},
      {"cs-changed", {{"ondrevik_CS_1", "1", "VALID", "trusted", {covers, changed, noneLater}}}},
      {"cs-tampered-image",
       {{"ondrevik_CS_1",
         "2",
         "INVALID",
         "untrusted",
         {"The pad's signature does not match the image and the biometric data"}}}},
      {"cs-forged-rewrite",
       {{"ondrevik_CS_1",
         "1",
         "VALID",
         "trusted",
         {covers, changed, noneLater, "the length it names is not relied upon"}}}},
      {"cs-forged-later-nosigndata",
       {{"ondrevik_CS_1",
         "1",
         "VALID",
         "trusted",
         {changed, laterZ, "ondrevik_CS_Z (no sign data, not checked)"}},
        {"ondrevik_CS_Z",
         "4",
         "INVALID",
         "untrusted",
         {"The content-signing field ondrevik_CS_Z holds no sign data; it was not checked."}}}},
      {"cs-forged-later-garbage",
       {{"ondrevik_CS_1", "1", "VALID", "trusted", {changed, laterZ, "ondrevik_CS_Z (INVALID)"}},
        {"ondrevik_CS_Z", "2", "INVALID", "untrusted", {"does not match"}}}},
  };
  for (const auto& [name, expected] : cases) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = keytest::ContentSigned(name);
    testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
        file, DocumentDir() / "trust", testsupport::FieldcheckErrors::kInRows,
        keytest::ContentSigningDir() / "padmakers");
    EXPECT_EQ(run.exit, 0) << run.output;
    ASSERT_EQ(run.rows.size(), expected.size()) << run.output;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Line& line = run.rows[i];
      EXPECT_EQ(line.title, expected[i].title);
      EXPECT_EQ(line.status, expected[i].status);
      EXPECT_EQ(line.verdict, expected[i].word);
      EXPECT_EQ(line.trust, expected[i].trust);
      for (const std::string& part : expected[i].note) {
        EXPECT_NE(line.note.find(part), std::string::npos) << line.note;
      }
    }
    // What follows the first field: from its revision's end to the file's end.
    if (expected[0].status == "1") {
      const std::string end = keytest::FieldFacts(name, expected[0].title).at("revisionLength");
      const std::string size = std::to_string(std::filesystem::file_size(file));
      EXPECT_NE(run.rows[0].note.find("(bytes 0 to " + end + " of " + size + ")"),
                std::string::npos)
          << run.rows[0].note;
    }
  }
}

// Signed with adbe.x509.rsa_sha1 by python3-cryptography, the certificates in /Cert and no
// /Certsize (tests/fixtures/make_x509_signatures.py): through the PDF library, a /Cert written
// as a literal string or an array included, each reads as a signature of its own, with the
// trust of the test root where it is given, and never as the maker's seal.
TEST(FieldCheck, X509RsaSha1SignaturesAreSignaturesNeverSeals) {
  const std::filesystem::path root = std::filesystem::path(testpaths::kFixtureDir) / "x509-fields";
  testsupport::MakeOnce(root, {{"make_x509_signatures.py", {(root / "files").string()}}});
  const std::filesystem::path files = root / "files";
  testsupport::ScratchDir noRoots("fieldcheck-x509-no-roots");
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  const std::string untrusted = "The signer's certificate is not trusted";
  const std::string judgedNow = "The certificate was judged at the current time";
  struct Case {
    std::string name;
    bool withRoot;
    std::string status, word, trust;
    std::vector<std::string> note;  // parts of the note; none: the note is empty
  } cases[] = {
      {"x509-legacy", true, "0", "VALID", "trusted", {}},
      {"x509-legacy", false, "0", "VALID", "untrusted", {untrusted, judgedNow}},
      {"x509-legacy-literal", true, "0", "VALID", "trusted", {}},
      {"x509-legacy-array", true, "0", "VALID", "trusted", {}},
      {"x509-legacy-array", false, "0", "VALID", "untrusted", {untrusted, judgedNow}},
      {"x509-legacy-array-alone", true, "0", "VALID", "untrusted", {untrusted, judgedNow}},
      {"x509-legacy-bare", true, "0", "VALID", "trusted", {}},
      {"x509-legacy-updated",
       true,
       "1",
       "VALID",
       "trusted",
       {"The document was changed after this signature.", "revision 1 of 2"}},
      // Every invalid signature says why: the key made the value over the digest of other
      // bytes; another key made it; the value is no signature value at all.
      {"x509-legacy-tampered", true, "2", "INVALID", "untrusted", {LoadString(2610)}},
      {"x509-legacy-wrong-cert", true, "2", "INVALID", "untrusted", {LoadString(2609)}},
      {"x509-legacy-garbled", true, "2", "INVALID", "untrusted", {LoadString(2601)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.withRoot ? "" : " without the test root"));
    const testsupport::FieldcheckRun run = testsupport::RunFieldcheck(
        files / (c.name + ".pdf"), c.withRoot ? files / "trust" : noRoots.path(),
        testsupport::FieldcheckErrors::kInRows);
    EXPECT_EQ(run.exit, 0);
    ASSERT_EQ(run.rows.size(), 1u) << run.output;
    const Line& line = run.rows[0];
    EXPECT_EQ(line.title, "Signature1");
    EXPECT_EQ(line.status, c.status);
    EXPECT_EQ(line.verdict, c.word);
    EXPECT_EQ(line.trust, c.trust);
    EXPECT_EQ(line.note.empty(), c.note.empty()) << line.note;
    for (const std::string& part : c.note) {
      EXPECT_NE(line.note.find(part), std::string::npos) << line.note;
    }
  }
}

}  // namespace
