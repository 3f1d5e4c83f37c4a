// "Export the signature data" headless: documents with signature fields of every method go
// through the command with scripted folder, key and message answers. Each test asserts the
// files written (exact names, the .sdb byte for byte against the generator's blob, the CSV
// against the blob decoded here, the ISO file read back by the independent Python reader), the
// messages shown and the summary. Documents come from tests/fixtures/make_bio_documents.py and
// make_export_documents.py.

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/integrity_fixtures.h"
#include "tests/verifier/workflow_log.h"
#include "verifier/ui_text.h"

namespace {

using namespace verifiertest;
using Events = std::vector<std::string>;
using Names = std::vector<std::string>;

std::filesystem::path Bio(const std::string& name) {
  return BioDocumentDir() / name;
}

std::string Message(std::uint32_t id, std::initializer_list<std::string> args = {}) {
  return "message " + Text(id, args);
}

using Harness = ExportHarness;

Names Join(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& p : parts) all.insert(all.end(), p.begin(), p.end());
  std::sort(all.begin(), all.end());
  return all;
}

std::vector<std::uint8_t> Made(const std::string& document, const std::string& field) {
  return testsupport::ReadFile(Bio(document + "." + field + ".sdb"));
}

TEST(ExportSignatureData, TheStandardFieldBecomesThreeFiles) {
  Harness t("export-standard");
  t.Export(Bio("standard.pdf"));
  EXPECT_EQ(Prompts(t.log), (Events{t.Summary(1, 1)}));
  EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONINFORMATION}));
  EXPECT_EQ(t.Files(), Three("standard.pdf_Signature1_001"));
  ExpectExported(t.out(), "standard.pdf_Signature1_001", Made("standard", "Signature1"));
  // The folder dialog: its title, and the document's folder to start in.
  ASSERT_EQ(t.h.prompts.shown()[0].kind, testsupport::ScriptedPrompts::Kind::Folder);
  EXPECT_EQ(t.h.prompts.shown()[0].folder.title, Text(2030));
  EXPECT_EQ(t.h.prompts.shown()[0].folder.initialFolder, BioDocumentDir().string());
}

TEST(ExportSignatureData, TheBundledSampleExportsItsSignature) {
  // The sample is enciphered with the development secrets.
  if (!std::string_view(testpaths::kSecretsFile).ends_with("development.secrets")) GTEST_SKIP();
  const auto samples = std::filesystem::path(testpaths::kSourceDir) / "samples";
  Harness t("export-sample");
  t.Export(samples / "signed-contract.pdf");
  EXPECT_EQ(Prompts(t.log), (Events{t.Summary(1, 1)}));
  EXPECT_EQ(t.Files(), Three("signed-contract.pdf_Signature1_001"));
  ExpectExported(t.out(), "signed-contract.pdf_Signature1_001",
                 testsupport::ReadFile(samples / "signature-a.sdb"));
}

TEST(ExportSignatureData, EveryKindOfPdfSignatureField) {
  struct Field {
    std::string title;
    int number;
  };
  struct Case {
    const char* document;
    std::optional<KeyAnswer> key;
    std::vector<Field> fields;
  };
  const Case cases[] = {
      {"keyfile", KeyFile("modern.p12"), {{"Signature1", 1}}},
      {"keyfile", KeyFile("rsa2048.pem", ""), {{"Signature1", 1}}},
      {"keyfile", KeyAnswer{{}, {}, "Bio Recipient 2048"}, {{"Signature1", 1}}},
      {"folvane", KeyFile("rsa1024.pem", ""), {{"Signature1", 1}}},
      {"two-fields", KeyFile("modern.p12"), {{"Signature1", 1}, {"Signature2", 2}}},
      {"pad-modes",
       KeyFile("modern.p12"),
       {{"PadCombinationPss", 1},
        {"PadHash1Pss", 2},
        {"PadHash2Pkcs1", 3},
        {"PadCombinationPkcs1", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    Harness t(std::string("export-") + c.document);
    t.log.keyAnswers.push_back(c.key);
    t.Export(Bio(std::string(c.document) + ".pdf"));
    const int n = static_cast<int>(c.fields.size());
    EXPECT_EQ(Prompts(t.log), (Events{"key dialog", t.Summary(n, n)}));
    Names expected;
    for (const Field& f : c.fields) {
      char number[8];
      std::snprintf(number, sizeof number, "%03d", f.number);
      const std::string stem = std::string(c.document) + ".pdf_" + f.title + "_" + number;
      const Names three = Three(stem);
      expected.insert(expected.end(), three.begin(), three.end());
      ExpectExported(t.out(), stem, Made(c.document, f.title));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(t.Files(), expected);
  }
}

TEST(ExportSignatureData, NamesFromTheDocumentStayInTheFolder) {
  Harness t("export-names");
  t.Export(ExportDocumentDir() / "contract.pdf");
  EXPECT_EQ(Prompts(t.log), (Events{t.Summary(1, 1)}));
  EXPECT_EQ(t.Files(), Three("contract.pdf_Sig_1_2_001"));
  ExpectExported(t.out(), "contract.pdf_Sig_1_2_001",
                 testsupport::ReadFile(ExportDocumentDir() / "contract.1.sdb"));
}

TEST(ExportSignatureData, WhatCannotBeExportedIsNotCounted) {
  // Sign data that are no sign-data blob: message 2028, no file; the summary counts what was
  // written.
  {
    Harness t("export-unreadable");
    t.Export(ExportDocumentDir() / "unreadable.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{Message(2028), t.Summary(1, 2)}));
    EXPECT_EQ(t.Files(), Three("unreadable.pdf_Signature2_002"));
    ExpectExported(t.out(), "unreadable.pdf_Signature2_002",
                   testsupport::ReadFile(ExportDocumentDir() / "unreadable.2.sdb"));
  }
  // Unsigned fields and fields on no page are passed over; a field whose data cannot be read
  // is named, counted, and not numbered.
  {
    Harness t("export-skipped");
    t.Export(Bio("skipped-fields.pdf"));
    EXPECT_EQ(Prompts(t.log), (Events{Message(2032, {"Broken"}), t.Summary(1, 2)}));
    EXPECT_EQ(t.Files(), Three("skipped-fields.pdf_Signature1_001"));
  }
  // A record without its sign data: message 2038, nothing exported, no summary.
  {
    Harness t("export-bad-record");
    t.Export(Bio("bad-record.pdf"));
    EXPECT_EQ(Prompts(t.log), (Events{Message(2038, {"Signature1"})}));
    EXPECT_EQ(t.h.messageTypes().back(), MB_ICONERROR);
    EXPECT_TRUE(t.Files().empty());
  }
  // No signature field at all, and a signature field without biometric data.
  {
    Harness t("export-none");
    t.Export(Document("seal-missing.pdf"));
    EXPECT_EQ(Prompts(t.log), (Events{Message(2037)}));
    t.Export(Document("signed-one.pdf"));
    EXPECT_EQ(Prompts(t.log), (Events{Message(2032, {"Signature1"})}));
    EXPECT_TRUE(t.Files().empty());
  }
}

TEST(ExportSignatureData, SignDataAreExportedWholeAndDecrypted) {
  // Point records stored as they stand (no zlib stream): every point in the CSV.
  {
    Harness t("export-plain-payload");
    t.Export(ExportDocumentDir() / "plain-payload.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{t.Summary(1, 1)}));
    EXPECT_EQ(t.Files(), Three("plain-payload.pdf_Signature1_001"));
    ExpectExported(t.out(), "plain-payload.pdf_Signature1_001",
                   testsupport::ReadFile(ExportDocumentDir() / "plain-payload.1.sdb"));
  }
  // The pad's sign data with the header flag 0x0004: the file holds them decrypted, so the flag
  // is cleared there.
  {
    Harness t("export-pad-flagged");
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    t.Export(ExportDocumentDir() / "pad-flagged.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{"key dialog", t.Summary(1, 1)}));
    EXPECT_EQ(t.Files(), Three("pad-flagged.pdf_Signature1_001"));
    ExpectExported(t.out(), "pad-flagged.pdf_Signature1_001",
                   testsupport::ReadFile(ExportDocumentDir() / "pad-flagged.1.sdb"));
  }
}

TEST(ExportSignatureData, AFileNotWrittenIsNamedWithItsReasonAndNotCounted) {
  // The ISO record cannot hold a point 40000 units to the right: the first signature's .iso
  // file is named with the component's reason, and only the second signature counts.
  {
    Harness t("export-iso-refused");
    t.Export(ExportDocumentDir() / "wide.pdf");
    const std::string iso = (t.out() / "wide.pdf_Signature1_001.iso").string();
    const std::string reason = dokmora::FormatString(2485, {static_cast<unsigned>(E_INVALIDARG)});
    EXPECT_EQ(Prompts(t.log), (Events{Message(2484, {iso, reason}), t.Summary(1, 2)}));
    EXPECT_EQ(t.h.messageTypes().front(), MB_ICONEXCLAMATION);
    EXPECT_EQ(t.Files(), Join({{"wide.pdf_Signature1_001.csv", "wide.pdf_Signature1_001.sdb"},
                               Three("wide.pdf_Signature2_002")}));
    EXPECT_EQ(testsupport::ReadFile(t.out() / "wide.pdf_Signature1_001.sdb"),
              testsupport::ReadFile(ExportDocumentDir() / "wide.1.sdb"));
    ExpectExported(t.out(), "wide.pdf_Signature2_002",
                   testsupport::ReadFile(ExportDocumentDir() / "wide.2.sdb"));
  }
  // A folder holds the .iso file's name: replacing it fails with the system's reason, told
  // once, and the signature is not exported, so there is no summary.
  {
    Harness t("export-iso-blocked");
    const auto iso = t.out() / "standard.pdf_Signature1_001.iso";
    std::filesystem::create_directory(iso);
    t.h.prompts.AnswerMessage(IDYES);
    t.Export(Bio("standard.pdf"));
    EXPECT_EQ(Prompts(t.log),
              (Events{Message(2398, {iso.string()}),
                      Message(2484, {iso.string(), std::generic_category().message(EISDIR)})}));
    EXPECT_EQ(t.Files(), Three("standard.pdf_Signature1_001"));
    EXPECT_TRUE(std::filesystem::is_directory(iso));
  }
}

TEST(ExportSignatureData, CancelledChoicesWriteNothing) {
  // The folder choice.
  {
    Harness t("export-no-folder");
    t.Export(Bio("standard.pdf"), false);
    EXPECT_TRUE(Prompts(t.log).empty());
    EXPECT_TRUE(t.Files().empty());
    // No folder was chosen, so the next export starts in the document's folder again.
    t.Export(Bio("standard.pdf"), false);
    EXPECT_EQ(t.h.prompts.shown()[0].folder.initialFolder, BioDocumentDir().string());
  }
  // The key choice ends the run at once, without a summary.
  {
    Harness t("export-no-key");
    t.log.keyAnswers.push_back(std::nullopt);
    t.Export(Bio("two-fields.pdf"));
    EXPECT_EQ(Prompts(t.log), (Events{"key dialog"}));
    // The Standard field before it was written; the run then ended.
    EXPECT_EQ(t.Files(), Three("two-fields.pdf_Signature1_001"));
  }
  // A key that does not fit: No ends the loop, Yes goes on to the next field.
  {
    Harness t("export-wrong-key");
    t.log.keyAnswers.push_back(KeyFile("rsa1024.p12"));
    t.h.prompts.AnswerMessage(IDNO);
    t.Export(Bio("keyfile.pdf"));
    EXPECT_EQ(
        Prompts(t.log),
        (Events{"key dialog", Message(2026, {"Signature1", "Bio Recipient 2048, Ondrevik Test"})}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR}));
    EXPECT_TRUE(t.Files().empty());
    t.h.prompts.AnswerMessage(IDYES);
    t.Export(Bio("two-fields.pdf"));
    EXPECT_EQ(Prompts(t.log),
              (Events{Message(2026, {"Signature2", "Bio Recipient 2048, Ondrevik Test"}),
                      t.Summary(1, 2)}));
    EXPECT_EQ(t.Files(), Three("two-fields.pdf_Signature1_001"));
  }
}

TEST(ExportSignatureData, ExistingFilesAreReplacedOnlyWhenTheUserSaysSo) {
  Harness t("export-again");
  t.Export(Bio("standard.pdf"));
  ASSERT_EQ(t.Files(), Three("standard.pdf_Signature1_001"));
  const auto sdb = t.out() / "standard.pdf_Signature1_001.sdb";
  testsupport::WriteFile(sdb, {1, 2, 3});

  // The second export starts in the folder of the first. No keeps the .sdb file: the
  // signature is not exported, and its other files are left alone.
  t.h.prompts.AnswerMessage(IDNO);
  t.Export(Bio("standard.pdf"));
  EXPECT_EQ(t.h.prompts.shown()[0].folder.initialFolder, t.out().string() + "/");
  EXPECT_EQ(Prompts(t.log), (Events{Message(2398, {sdb.string()})}));
  EXPECT_EQ(testsupport::ReadFile(sdb), (std::vector<std::uint8_t>{1, 2, 3}));

  // Yes to each of the three files replaces them.
  for (int i = 0; i < 3; ++i) t.h.prompts.AnswerMessage(IDYES);
  t.Export(Bio("standard.pdf"));
  ASSERT_EQ(Prompts(t.log).size(), 4u);
  EXPECT_EQ(Prompts(t.log).back(), t.Summary(1, 1));
  EXPECT_EQ(t.Files(), Three("standard.pdf_Signature1_001"));
  ExpectExported(t.out(), "standard.pdf_Signature1_001", Made("standard", "Signature1"));
}

TEST(ExportSignatureData, ContentSigningDocumentsTakeTheirOwnRoad) {
  // Their own road: a field without sign data is named, and nothing is written.
  Harness t("export-content-signing", WithKey("rsa2048.pem"));
  t.Export(Document("content-signing.pdf"));
  EXPECT_EQ(Prompts(t.log), (Events{Message(2436, {"ondrevik_CS_1"})}));
  EXPECT_TRUE(t.Files().empty());
}

std::vector<std::uint8_t> Source(const std::string& name) {
  return testsupport::ReadFile(SourceDir() / name);
}

TEST(ExportSignatureData, ComponentSignaturesPlainAndDecrypted) {
  // A plain signature, one encrypted for the key, and a 30-byte block that is none: each
  // numbered by its index, as the document holds both kinds; the third has no SIGNATURE_INFO
  // and is passed over.
  {
    Harness t("export-components", WithKey("rsa2048.pem"));
    t.Export(SourceDir() / "components.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{t.Summary(2, 3)}));
    EXPECT_EQ(t.Files(), Join({Three("components.pdf_000"), Three("components.pdf_001")}));
    ExpectExported(t.out(), "components.pdf_000", Source("components-plain.sdb"));
    ExpectExported(t.out(), "components.pdf_001", Source("components-secret.sdb"));
  }
  // Encrypted inside the pad: the PKCS #12 key opens it; numbered by its ordinal from 001.
  {
    Harness t("export-components-pad");
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    t.Export(SourceDir() / "components-pad.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{"key dialog", t.Summary(1, 1)}));
    EXPECT_EQ(t.Files(), Three("components-pad.pdf_001"));
    ExpectExported(t.out(), "components-pad.pdf_001", Source("components-pad.sdb"));
  }
  // A key that does not open the encrypted one: the user is told why, and Yes goes on.
  {
    Harness t("export-components-wrong-key", WithKey("rsa1024.pem"));
    t.h.prompts.AnswerMessage(IDYES);
    t.Export(SourceDir() / "components.pdf");
    EXPECT_EQ(Prompts(t.log),
              (Events{"message " + dokmora::FormatString(2452, {Text(2394)}), t.Summary(1, 3)}));
    EXPECT_EQ(t.Files(), Three("components.pdf_000"));
  }
  // No key chosen: the export ends before writing anything.
  {
    Harness t("export-components-no-key");
    t.log.keyAnswers.push_back(std::nullopt);
    t.Export(SourceDir() / "components.pdf");
    EXPECT_EQ(Prompts(t.log), (Events{"key dialog"}));
    EXPECT_TRUE(t.Files().empty());
  }
}

TEST(ExportSignatureData, TiffSignaturesWithoutThePdfLibrary) {
  // Plain, encrypted, and both kinds stored as hexadecimal text: all four decrypted or decoded.
  // The PDF library never sees the TIFF file.
  {
    Harness t("export-tiff", WithKey("rsa2048.pem"));
    t.Export(SourceDir() / "tiff-signatures.tif");
    EXPECT_EQ(Prompts(t.log), (Events{t.Summary(4, 4)}));
    EXPECT_EQ(t.Files(),
              Join({Three("tiff-signatures.tif_001"), Three("tiff-signatures.tif_002"),
                    Three("tiff-signatures.tif_003"), Three("tiff-signatures.tif_004")}));
    ExpectExported(t.out(), "tiff-signatures.tif_001", Source("tiff-plain.sdb"));
    ExpectExported(t.out(), "tiff-signatures.tif_002", Source("tiff-secret.sdb"));
    ExpectExported(t.out(), "tiff-signatures.tif_003", Source("tiff-hex-secret.sdb"));
    ExpectExported(t.out(), "tiff-signatures.tif_004", Source("tiff-hex-plain.sdb"));
  }
  // Plain signatures only: no key is asked for.
  {
    Harness t("export-tiff-plain");
    t.Export(SourceDir() / "tiff-plain.tif");
    EXPECT_EQ(Prompts(t.log), (Events{t.Summary(1, 1)}));
    ExpectExported(t.out(), "tiff-plain.tif_001", Source("tiff-plain.sdb"));
  }
  // A wrong key: the encrypted ones say why, the plain ones are exported.
  {
    Harness t("export-tiff-wrong-key", WithKey("rsa1024.pem"));
    t.h.prompts.AnswerMessage(IDYES);
    t.h.prompts.AnswerMessage(IDYES);
    t.Export(SourceDir() / "tiff-signatures.tif");
    const std::string why = "message " + dokmora::FormatString(2452, {Text(2394)});
    EXPECT_EQ(Prompts(t.log), (Events{why, why, t.Summary(2, 4)}));
    EXPECT_EQ(t.Files(),
              Join({Three("tiff-signatures.tif_001"), Three("tiff-signatures.tif_004")}));
  }
  // A TIFF file without signatures.
  {
    Harness t("export-tiff-none");
    t.Export(Document("plain.tif"));
    EXPECT_EQ(Prompts(t.log), (Events{Message(2037)}));
    EXPECT_TRUE(t.Files().empty());
  }
}

// The bundled sample cut short inside its signature dictionary: the field is named as damaged
// and nothing is written; a field without a name is said to be one.
TEST(ExportSignatureData, ASignatureFieldCutShortIsDamagedNotUnsigned) {
  int checked = 0;
  testsupport::ScratchDir cuts("export-cut-samples");
  for (const CutSample& cut : CutSamples(cuts.path())) {
    if (cut.cut != Cut::kInsideSignature) continue;
    SCOPED_TRACE(cut.name);
    ++checked;
    Harness t("export-cut-" + cut.name);
    t.Export(cut.file);
    EXPECT_EQ(Prompts(t.log), (Events{Message(2382, {"Signature1"})}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONERROR}));
    EXPECT_TRUE(t.Files().empty());
  }
  EXPECT_EQ(checked, 3);
  Harness t("export-cut-unnamed");
  t.Export(IntegrityDir() / "damaged-unnamed.pdf");
  EXPECT_EQ(Prompts(t.log), (Events{Message(2383)}));
  EXPECT_TRUE(t.Files().empty());
}

}  // namespace
