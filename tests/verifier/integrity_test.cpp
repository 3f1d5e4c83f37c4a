// The integrity check: signed, tampered and appended PDFs with one and two fields, the
// maker's filter, PDFs without signed fields and their seal, each TIFF status, and documents
// deleted after opening. The field being judged is marked in the view on its own page. A
// signature field whose value the document lost is damaged, not unsigned; content-signing
// fields are judged beside signature fields, signed or not.

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/controls/document_view.h"
#include "platform/controls/qt_prompts.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/invalid_signature_reasons.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/integrity_fixtures.h"
#include "tests/verifier/workflow_log.h"
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "verifier/integrity/field_verification.h"
#include "verifier/verify_contant_signing_dlg.h"

namespace {

using namespace verifiertest;

std::map<QString, QString> Trusting() {
  return {{"TrustFolder", QString::fromStdString((DocumentDir() / "trust").string())}};
}

// The name line of a field signed by the fixtures' signer: the declared name with the
// certificate's subject beside it, since the two differ.
const std::string kAnna = "Anna Example (certificate: CN = Fixture Signer, O = Fixture Test PKI)";

// The fields' texts as the fixture generator wrote them.
std::string Valid1() {
  return Text(2051, {"Signature1", kAnna, "Contract accepted"});
}

// Runs the check on `document` with scripted answers; returns the messages shown.
std::vector<std::string> Check(DialogHarness& h, const std::filesystem::path& document,
                               std::vector<int> answers = {}) {
  h.prompts.clear();
  h.Open(document);
  EXPECT_TRUE(h.dlg().documentLoaded()) << document;
  h.prompts.clear();
  for (int answer : answers) h.prompts.AnswerMessage(answer);
  h.dlg().OnCheckIntegrity();
  return h.messages();
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

// The part of a field verdict before its time stamp, which comes from the file.
std::string Head(const std::string& verdict) {
  return verdict.substr(0, verdict.find("Timestamp:"));
}

TEST(IntegrityCheck, WithoutADocumentItSaysSo) {
  DialogHarness h("integrity-none");
  ASSERT_TRUE(h.Init());
  h.dlg().OnCheckIntegrity();
  EXPECT_EQ(h.messages(), std::vector<std::string>{Text(2041)});
  EXPECT_EQ(h.messageTypes()[0], MB_ICONINFORMATION);
}

TEST(IntegrityCheck, OneSignedFieldSignedTamperedAppended) {
  DialogHarness h("integrity-one", Trusting());
  ASSERT_TRUE(h.Init());

  auto shown = Check(h, Document("signed-one.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(Head(shown[0]), Head(Valid1()));
  EXPECT_NE(shown[0].find("Timestamp: D:20"), std::string::npos);
  EXPECT_EQ(h.messageTypes()[0], MB_YESNO | MB_ICONQUESTION);

  shown = Check(h, Document("signed-one-tampered.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(StartsWith(shown[0], "--- I N V A L I D ----")) << shown[0];
  EXPECT_NE(shown[0].find("Signature field: Signature1"), std::string::npos);

  // Bytes after the signed range: the signed bytes are unchanged, and the document was
  // changed after signing.
  shown = Check(h, Document("signed-one-appended.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(StartsWith(shown[0], "--- C H A N G E D   A F T E R   S I G N I N G ----"))
      << shown[0];
}

// The text between "Timestamp: " and the end of its line.
std::string TimeIn(const std::string& message) {
  const std::size_t at = message.find("Timestamp: ");
  if (at == std::string::npos) return {};
  const std::size_t from = at + std::string("Timestamp: ").size();
  return message.substr(from, message.find('\n', from) - from);
}

std::int64_t SizeOf(const std::filesystem::path& file) {
  return static_cast<std::int64_t>(std::filesystem::file_size(file));
}

std::map<QString, QString> TrustingChanged() {
  return {{"TrustFolder", QString::fromStdString((ChangedDir() / "trust").string())}};
}

TEST(IntegrityCheck, ADocumentChangedAfterSigningSaysWhatTheSignatureCovers) {
  DialogHarness h("integrity-changed", TrustingChanged());
  ASSERT_TRUE(h.Init());
  const std::int64_t signedEnd = SizeOf(ChangedDir() / "signed.pdf");
  struct Case {
    const char* file;
    const char* revisions;  // of the file's cross-reference chain
    std::string follows;    // what follows the signed revision
  } cases[] = {
      // Bytes appended after the signed revision make no revision of their own.
      {"appended.pdf", "1", Text(2316)},
      {"incremental.pdf", "2", Text(2316)},
      // The update replaced the signature dictionary: the signed one's name and reason show,
      // and what the replacement declares is named as such.
      {"replaced.pdf", "2",
       Text(2316) + "\n" + Text(2326, {"Mallory Example", "Pay 1,000,000 EUR"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto shown = Check(h, ChangedDir() / c.file);
    ASSERT_EQ(shown.size(), 1u);
    const std::string covers = Text(2312, {"1", c.revisions, dokmora::GroupedNumber(signedEnd),
                                           dokmora::GroupedNumber(SizeOf(ChangedDir() / c.file))});
    EXPECT_EQ(shown[0], Text(2310, {"Signature1", kAnna, "Contract accepted", TimeIn(shown[0]),
                                    covers + "\n" + c.follows}));
    EXPECT_EQ(h.messageTypes()[0], MB_YESNO | MB_ICONQUESTION);
  }
  EXPECT_EQ(dokmora::GroupedNumber(17404), "17,404");
}

TEST(IntegrityCheck, RangesOfAnotherShapeAreInvalidWithTheirReason) {
  DialogHarness h("integrity-ranges", TrustingChanged());
  ASSERT_TRUE(h.Init());
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"not-from-start.pdf", 2322},
      {"gap-larger.pdf", 2325},
      {"overlapping.pdf", 2323},
      {"three-ranges.pdf", 2321},
  };
  for (const auto& [file, reason] : cases) {
    SCOPED_TRACE(file);
    const auto shown = Check(h, ChangedDir() / file);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Text(2311, {"Signature1", "Anna Example", "Contract accepted",
                                    TimeIn(shown[0]), Text(reason)}));
  }
}

TEST(IntegrityCheck, TwoSignaturesByPdfsig) {
  DialogHarness h("integrity-pdfsig", TrustingChanged());
  ASSERT_TRUE(h.Init());
  const std::filesystem::path two = ChangedDir() / "two-signatures.pdf";
  if (!std::filesystem::exists(two)) GTEST_SKIP() << "pdfsig could not sign";
  auto shown = Check(h, two, {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find(Text(2312, {"2", "3"}).substr(0, 60)), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("revision 2 of 3"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(Text(2314, {"Signature2"})), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("Reason: Contract accepted"), std::string::npos) << shown[0];
  EXPECT_TRUE(StartsWith(shown[1], "--- V A L I D ----")) << shown[1];
  EXPECT_NE(shown[1].find("Reason: Witnessed"), std::string::npos) << shown[1];

  // An update after the second signature: neither covers it.
  shown = Check(h, ChangedDir() / "two-then-changed.pdf", {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find(Text(2315, {"Signature2"})), std::string::npos) << shown[0];
  EXPECT_NE(shown[1].find("revision 3 of 4"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find(Text(2316)), std::string::npos) << shown[1];
}

TEST(IntegrityCheck, GermanTextsOfADocumentChangedAfterSigning) {
  DialogHarness h("integrity-german", TrustingChanged());
  ASSERT_TRUE(h.Init());
  SetLanguage(Language::German);
  const auto shown = Check(h, ChangedDir() / "incremental.pdf");
  SetLanguage(Language::English);
  ASSERT_EQ(shown.size(), 1u);
  const std::string signedEnd = std::to_string(SizeOf(ChangedDir() / "signed.pdf"));
  const std::string grouped =
      signedEnd.substr(0, signedEnd.size() - 3) + "." + signedEnd.substr(signedEnd.size() - 3);
  EXPECT_TRUE(StartsWith(shown[0], "--- N A C H   D E M   U N T E R S C H R E I B E N"))
      << shown[0];
  EXPECT_NE(shown[0].find("Das Dokument wurde nach dieser Unterschrift geändert."),
            std::string::npos);
  EXPECT_NE(shown[0].find("Revision 1 von 2 (Bytes 0 bis " + grouped + " von "), std::string::npos)
      << shown[0];
  EXPECT_NE(shown[0].find("(Zertifikat: CN = Fixture Signer"), std::string::npos);
}

TEST(IntegrityCheck, AValidSignatureOfAnUntrustedSignerSaysSo) {
  DialogHarness h("integrity-untrusted", Trusting());
  ASSERT_TRUE(h.Init());
  const auto shown = Check(h, Document("signed-selfsigned.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(StartsWith(shown[0], "--- V A L I D ----")) << shown[0];
  EXPECT_NE(shown[0].find("The signer's certificate is not trusted: "), std::string::npos);
  EXPECT_NE(shown[0].find("Do you want to go to the next signature field?"), std::string::npos);
}

TEST(IntegrityCheck, TwoFieldsAnsweringYesAndNo) {
  DialogHarness h("integrity-two", Trusting());
  ASSERT_TRUE(h.Init());
  // Yes: both verdicts, in field order, and no seal check after them.
  auto shown = Check(h, Document("signed-two.pdf"), {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  // The first signature covers the first revision; the second signature's follows it.
  EXPECT_TRUE(StartsWith(shown[0], "--- C H A N G E D   A F T E R   S I G N I N G ----"));
  EXPECT_NE(shown[0].find(Text(2314, {"Signature2"})), std::string::npos) << shown[0];
  EXPECT_TRUE(StartsWith(shown[1], "--- V A L I D ----")) << shown[1];
  EXPECT_NE(shown[1].find("Signature field: Signature2"), std::string::npos);
  EXPECT_NE(shown[1].find("Name: Bert Witness"), std::string::npos);

  // No after the first: the second field is not shown.
  shown = Check(h, Document("signed-two.pdf"), {IDNO});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("Name: " + kAnna), std::string::npos);

  // Changed in the first revision: both signatures fail.
  shown = Check(h, Document("signed-two-tampered.pdf"), {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(StartsWith(shown[0], "--- I N V A L I D ----"));
  EXPECT_TRUE(StartsWith(shown[1], "--- I N V A L I D ----"));
}

TEST(IntegrityCheck, TheMakersFilterIsLeftToItsPlugIn) {
  DialogHarness h("integrity-maker");
  ASSERT_TRUE(h.Init());
  EXPECT_EQ(Check(h, Document("maker-filter.pdf")), std::vector<std::string>{Text(2113)});
}

TEST(IntegrityCheck, PdfsWithoutSignedFieldsAreCheckedByTheirSeal) {
  DialogHarness h("integrity-seal");
  ASSERT_TRUE(h.Init());
  // A seal is no signature: intact, it says "sealed" and what a seal shows.
  const std::string sealed = Text(2353, {Text(2349), Text(2348)});
  // Forged by length extension over the forger's page: changed after sealing, and where the
  // sealed file ended.
  auto extended = [](const char* original) {
    return Text(2354,
                {Text(2351, {dokmora::GroupedNumber(SizeOf(Document(original)))}), Text(2348)});
  };
  struct Case {
    const char* file;
    std::string message;
    unsigned icon;
  };
  const Case cases[] = {
      {"seal-intact.pdf", sealed, MB_ICONINFORMATION},
      {"seal-intact-sha512.pdf", sealed, MB_ICONINFORMATION},
      {"seal-extended.pdf", extended("seal-intact.pdf"), MB_ICONWARNING},
      {"seal-extended-sha512.pdf", extended("seal-intact-sha512.pdf"), MB_ICONWARNING},
      {"seal-changed.pdf", Text(2050), MB_ICONWARNING},
      {"seal-missing.pdf", Text(2049), MB_ICONWARNING},
      // Signature fields, all unsigned: the seal decides, and there is none.
      {"unsigned-fields.pdf", Text(2049), MB_ICONWARNING},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Check(h, Document(c.file)), std::vector<std::string>{c.message});
    EXPECT_EQ(h.messageTypes()[0], c.icon);
  }
}

TEST(IntegrityCheck, AFieldSealedByTheMakerSaysSealedNeverValid) {
  DialogHarness h("integrity-sealed-field");
  ASSERT_TRUE(h.Init());
  // The forged seal holds as well as the honest one (anyone holding one sealed document can
  // seal another): both say only what a seal shows.
  for (const char* file : {"sealed-field.pdf", "sealed-field-forged.pdf"}) {
    SCOPED_TRACE(file);
    const auto shown = Check(h, Document(file));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Text(2340, {Text(2342), "Signature1", "Anna Example", "Contract accepted",
                                    TimeIn(shown[0]), Text(2345) + "\n\n" + Text(2348)}));
    EXPECT_EQ(shown[0].find("V A L I D"), std::string::npos);
  }
  SetLanguage(Language::German);
  const auto german = Check(h, Document("sealed-field.pdf"));
  SetLanguage(Language::English);
  ASSERT_EQ(german.size(), 1u);
  EXPECT_TRUE(StartsWith(german[0], "--- V E R S I E G E L T ----")) << german[0];
  EXPECT_NE(german[0].find("Ein Siegel ist keine Unterschrift. Es zeigt, dass die Datei nicht "
                           "versehentlich verändert wurde; es zeigt weder, wer die Datei erstellt "
                           "hat, noch dass niemand sie gefälscht hat."),
            std::string::npos)
      << german[0];
}

TEST(IntegrityCheck, TheSignatureLeadsAndTheWholeFileSealStandsBesideIt) {
  DialogHarness h("integrity-signed-sealed", Trusting());
  ASSERT_TRUE(h.Init());
  const auto shown = Check(h, Document("signed-and-sealed.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  // The seal came in an update after the signature: the signature's verdict says so, and the
  // seal's verdict follows it.
  EXPECT_TRUE(StartsWith(shown[0], "--- C H A N G E D   A F T E R   S I G N I N G ----"))
      << shown[0];
  const std::size_t signature = shown[0].find(Text(2316));
  const std::size_t seal = shown[0].find(Text(2349) + "\n" + Text(2348));
  ASSERT_NE(signature, std::string::npos) << shown[0];
  ASSERT_NE(seal, std::string::npos) << shown[0];
  EXPECT_LT(signature, seal);
}

TEST(IntegrityCheck, AnExpiredSignerIsJudgedAtATimeStampNeverAtItsOwnTime) {
  DialogHarness h("integrity-trust-time", Trusting());
  ASSERT_TRUE(h.Init());
  // Its signingTime and /M say 2010, when the certificate was valid: not taken.
  auto shown = Check(h, Document("signed-expired-backdated.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0],
            Text(2340, {Text(2341), "Signature1",
                        "Anna Example (certificate: CN = Fixture Expired Signer, O = Fixture Test "
                        "PKI)",
                        "Contract accepted", "D:20100601120000+00'00'",
                        Text(2317, {"certificate has expired"}) + "\n" + Text(2356)}));
  // A time stamp of 2010 over the signature vouches for that time.
  shown = Check(h, Document("signed-expired-timestamped.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(StartsWith(shown[0], Text(2341))) << shown[0];
  EXPECT_NE(shown[0].find(Text(2355, {"2010-06-01 12:00:00 UTC", "Fixture Time Stamping"})),
            std::string::npos)
      << shown[0];
  EXPECT_EQ(shown[0].find("not trusted"), std::string::npos) << shown[0];
  // So does a document time stamp over its revision, added later.
  shown = Check(h, Document("signed-expired-doc-timestamped.pdf"), {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(StartsWith(shown[0], "--- C H A N G E D   A F T E R   S I G N I N G ----"));
  EXPECT_NE(shown[0].find(Text(2314, {"Signature2"})), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find(Text(2355, {"2010-07-01 12:00:00 UTC", "Fixture Time Stamping"})),
            std::string::npos)
      << shown[0];
  EXPECT_EQ(shown[0].find("not trusted"), std::string::npos) << shown[0];
  EXPECT_TRUE(StartsWith(shown[1], "--- V A L I D ----")) << shown[1];
}

TEST(IntegrityCheck, OnlyContentSigningFieldsAreCheckedAsSuch) {
  // The field's record carries no sign data: it is reported, not judged by the seal.
  DialogHarness h("integrity-cs");
  ASSERT_TRUE(h.Init());
  EXPECT_EQ(Check(h, Document("content-signing.pdf")),
            std::vector<std::string>{Text(2436, {"ondrevik_CS_1"})});
}

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The bundled sample cut short inside its signature dictionary: its field is damaged, said
// with its name and asked about as any field's verdict; cut at the end of its first revision
// it is a whole document without a signature, which its seal judges.
TEST(IntegrityCheck, ASignatureFieldCutShortIsDamagedNotUnsigned) {
  DialogHarness h("integrity-cut");
  ASSERT_TRUE(h.Init());
  const std::string damaged = Text(2381, {"Signature1", Text(2380)});
  int checked = 0;
  for (const CutSample& cut : CutSamples(h.dir / "cut")) {
    if (cut.cut != Cut::kInsideSignature && cut.cut != Cut::kFirstRevision) continue;
    SCOPED_TRACE(cut.name);
    ++checked;
    const auto shown = Check(h, cut.file, {IDYES});
    if (cut.cut == Cut::kFirstRevision) {
      EXPECT_EQ(shown, std::vector<std::string>{Text(2049)});
      continue;
    }
    EXPECT_EQ(shown, std::vector<std::string>{damaged});
    EXPECT_EQ(h.messageTypes()[0], MB_YESNO | MB_ICONQUESTION);
  }
  EXPECT_EQ(checked, 4);
  // Without a name, the field is said to have none.
  EXPECT_EQ(Check(h, IntegrityDir() / "damaged-unnamed.pdf"),
            std::vector<std::string>{Text(2381, {Text(2384), Text(2380)})});
}

// A signature a later update unlinked is said with its revision, asked about as any verdict,
// never passed over as an unsigned document (2049); fields past the library's bound are said to
// be unread.
TEST(IntegrityCheck, ASignatureALaterUpdateHidIsNamedNotPassedOver) {
  DialogHarness h("integrity-unlinked");
  ASSERT_TRUE(h.Init());
  const auto facts = keytest::ForgeryFacts("sig-unlink-v-null");
  const std::string removed = Text(
      2530,
      {"Signature1", FormatText(LoadString(2531),
                                {1, 2, dokmora::GroupedNumber(std::stoll(facts.at("signedLength"))),
                                 Text(2535)})});
  EXPECT_EQ(Check(h, keytest::Forgery("sig-unlink-v-null"), {IDYES}),
            std::vector<std::string>{removed});
  EXPECT_EQ(h.messageTypes()[0], MB_YESNO | MB_ICONWARNING);

  const auto flooded = Check(h, keytest::Forgery("sig-fields-flood"), {IDYES, IDYES});
  ASSERT_EQ(flooded.size(), 2u);
  EXPECT_EQ(FirstLine(flooded[0]), FirstLine(removed));
  EXPECT_EQ(flooded[1], Text(2381, {Text(2538), Text(2537, {dokmora::GroupedNumber(100000)})}));
  // Answering No at the first ends the walk.
  EXPECT_EQ(Check(h, keytest::Forgery("sig-fields-flood"), {IDNO}).size(), 1u);
}

// A signature whose widget a later update took off its page is still in the form: it is judged
// as an invisible signature is, and its verdict says what follows.
TEST(IntegrityCheck, ASignatureOnNoPageIsJudged) {
  DialogHarness h("integrity-no-page");
  ASSERT_TRUE(h.Init());
  const auto shown = Check(h, keytest::Forgery("sig-unlink-annots"), {IDYES});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(StartsWith(shown[0], "--- C H A N G E D")) << shown[0];
}

// A file whose cross-reference chain loops is read as readers repair it: no signature can hide
// in it, so nothing but its seal's verdict is said.
TEST(IntegrityCheck, AChainThatLoopsHidesNoSignature) {
  DialogHarness h("integrity-chain");
  ASSERT_TRUE(h.Init());
  const std::filesystem::path root =
      std::filesystem::path(testpaths::kFixtureDir) / "revision-chains";
  testsupport::MakeOnce(root, {{"make_revision_chains.py", {(root / "files").string()}}});
  EXPECT_EQ(Check(h, root / "files" / "loop.pdf", {IDYES}), (std::vector<std::string>{Text(2049)}));
}

// A signature field, signed or unsigned, beside a content-signing field: the content-signing
// field is judged as well, after the signature fields, unless the user stopped at one of them.
TEST(IntegrityCheck, ContentSigningFieldsAreJudgedBesideSignatureFields) {
  DialogHarness h(
      "integrity-beside-cs",
      {{"TrustFolder", QString::fromStdString((IntegrityDir() / "trust").string())},
       {"PadMakerCertificates", QString::fromStdString((IntegrityDir() / "padmakers").string())}});
  ASSERT_TRUE(h.Init());
  const std::string changed = "result " + FirstLine(LoadString(2420));
  const std::string valid = "result " + FirstLine(LoadString(2107));
  const std::string signatureChanged = "message " + FirstLine(LoadString(2310));
  struct Case {
    const char* document;
    std::vector<int> answers;
    std::vector<std::string> events;  // messages and result dialogs, by their first lines
  };
  const Case cases[] = {
      // The page changed after the content signature: the unsigned field does not hide it.
      {"unsigned-beside-cs", {}, {changed}},
      {"unsigned-beside-cs-intact", {}, {valid}},
      // The content signature came after the PDF signature, and covers the whole file.
      {"signed-beside-cs", {IDYES}, {signatureChanged, valid}},
      {"signed-beside-cs", {IDNO}, {signatureChanged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    h.Open(IntegrityDir() / (std::string(c.document) + ".pdf"));
    ASSERT_TRUE(h.dlg().hasContentSigning());
    h.prompts.clear();
    for (int answer : c.answers) h.prompts.AnswerMessage(answer);
    WorkflowLog log(h);
    ModalWatch<dokmora::CVerifyContantSigningDlg> watch([&](dokmora::CVerifyContantSigningDlg* d) {
      const QString text = d->findChild<QLabel*>(dokmora::kIdCrcResult)->text();
      log.events.push_back("result " + text.toStdString());
      d->findChild<QPushButton*>(dokmora::kIdCrcNext)->click();
    });
    h.dlg().OnCheckIntegrity();
    std::vector<std::string> seen;
    for (const std::string& event : log.events) {
      if (event.rfind("message ", 0) == 0 || event.rfind("result ", 0) == 0) {
        seen.push_back(FirstLine(event));
      }
    }
    EXPECT_EQ(seen, c.events);
  }
}

TEST(IntegrityCheck, EachTiffStatus) {
  DialogHarness h("integrity-tiff");
  ASSERT_TRUE(h.Init());
  struct Case {
    const char* file;
    std::uint32_t message;
    unsigned icon;
  };
  const Case cases[] = {
      {"sealed.tif", 2045, MB_ICONINFORMATION},          // 0: intact
      {"sealed-changed.tif", 2050, MB_ICONWARNING},      // 1: a pixel changed
      {"sealed-appended.tif", 2050, MB_ICONWARNING},     // 1: bytes appended
      {"plain.tif", 2049, MB_ICONWARNING},               // 2: no seal
      {"sealed-brokenchain.tif", 2048, MB_ICONWARNING},  // 3: not a valid TIFF
      {"sealed-badseal.tif", 2047, MB_ICONWARNING},      // 4: a seal that cannot be read
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Check(h, Document(c.file)), std::vector<std::string>{Text(c.message)});
    EXPECT_EQ(h.messageTypes()[0], c.icon);
  }
}

TEST(IntegrityCheck, ADocumentDeletedAfterOpening) {
  DialogHarness h("integrity-deleted", Trusting());
  ASSERT_TRUE(h.Init());
  // A PDF is read again for the check: it can no longer be read.
  const auto pdf = h.Copy(Document("signed-one.pdf"));
  h.Open(pdf);
  std::filesystem::remove(pdf);
  h.dlg().OnCheckIntegrity();
  EXPECT_EQ(h.messages(), std::vector<std::string>{Text(2046)});
  EXPECT_EQ(h.messageTypes()[0], MB_ICONERROR);

  // A TIFF is checked from the bytes kept in memory.
  h.prompts.clear();
  const auto tiff = h.Copy(Document("sealed.tif"));
  h.Open(tiff);
  std::filesystem::remove(tiff);
  h.dlg().OnCheckIntegrity();
  EXPECT_EQ(h.messages(), std::vector<std::string>{Text(2045)});
}

TEST(IntegrityCheck, TheFieldIsMarkedWhileItsVerdictShows) {
  DialogHarness h("integrity-mark", Trusting());
  ASSERT_TRUE(h.Init());
  std::optional<QRect> marked;
  h.prompts.onMessage = [&](const std::string&) {
    marked = h.dlg().view()->highlightViewportRect();
  };
  Check(h, Document("signed-one.pdf"));
  ASSERT_TRUE(marked.has_value());
  // The field [50 50 250 110] of a 612 x 792 page, scrolled into view.
  const double scale = h.dlg().view()->zoomFactor();
  EXPECT_NEAR(marked->width(), 200 * scale, 2);
  EXPECT_NEAR(marked->height(), 60 * scale, 2);
  EXPECT_TRUE(h.dlg().view()->viewport()->rect().contains(*marked));
  EXPECT_FALSE(h.dlg().view()->highlightViewportRect().has_value());
}

// rotated.pdf paints each field's rectangle black on pages turned by 90, 270, -90 (with a crop
// box), 0 (clipped crop box) and 180 degrees. While each field's verdict shows, the marked
// rectangle must cover the black area of the page as the view shows it.
TEST(IntegrityCheck, TheMarkLandsOnTheFieldOfATurnedPage) {
  DialogHarness h("integrity-rotated");
  ASSERT_TRUE(h.Init());
  int checked = 0;
  h.prompts.onMessage = [&](const std::string& text) {
    SCOPED_TRACE(text.substr(0, text.find("\n\nName")));
    auto* view = h.dlg().view();
    const auto marked = view->highlightViewportRect();
    ASSERT_TRUE(marked.has_value());
    ASSERT_TRUE(view->viewport()->rect().contains(*marked));
    const QImage image = view->viewport()->grab().toImage();
    auto dark = [&](QPoint p) { return qGray(image.pixel(p)) < 110; };
    auto white = [&](QPoint p) { return qGray(image.pixel(p)) > 200; };
    const QRect inner = marked->adjusted(3, 3, -3, -3);
    EXPECT_TRUE(dark(inner.center()));
    EXPECT_TRUE(dark(inner.topLeft()));
    EXPECT_TRUE(dark(inner.bottomRight()));
    // Beyond the mark's frame the page is white on every side.
    const int off = 7;
    EXPECT_TRUE(white({marked->left() - off, marked->center().y()}));
    EXPECT_TRUE(white({marked->right() + off, marked->center().y()}));
    EXPECT_TRUE(white({marked->center().x(), marked->top() - off}));
    EXPECT_TRUE(white({marked->center().x(), marked->bottom() + off}));
    ++checked;
  };
  const auto shown = Check(h, FieldDir() / "rotated.pdf", {IDYES, IDYES, IDYES, IDYES, IDYES});
  EXPECT_EQ(shown.size(), 5u);
  EXPECT_EQ(checked, 5);
}

// The hexadecimal digits of a fixture fact as the text they stand for.
std::string FromHex(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    text.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return text;
}

// A declared text as a box shows it: each control character a blank, at most 200 characters,
// a longer text cut there and ended with "…".
std::string ShownInBox(const std::string& utf8) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (characters == 200) {
      out += "\u2026";
      break;
    }
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = utf8.substr(i, length);
    i += length;
    ++characters;
    const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
    out += (length == 1 && (lead < 0x20 || lead == 0x7F)) || c1 ? std::string(" ") : character;
  }
  return out;
}

// The rest of the line of `message` that starts with `label`; nothing when no line does.
std::optional<std::string> LineAfter(const std::string& message, const std::string& label) {
  std::size_t at = message.rfind("\n" + label);
  if (at == std::string::npos) return std::nullopt;
  at += 1 + label.size();
  return message.substr(at, message.find('\n', at) - at);
}

// Names, reasons, places, contacts and times written with escapes, octal escapes, line
// continuations, hexadecimal strings, UTF-16BE and UTF-8 with their marks and PDFDocEncoding:
// the box shows each as the file means it, on its own line, and says nothing of the
// certificate where the name is the certificate's.
TEST(IntegrityCheck, DeclaredTextsShowAsTheFileMeansThem) {
  DialogHarness h("integrity-declared");
  ASSERT_TRUE(h.Init());
  const std::filesystem::path dir = DeclaredTextsDir();
  for (const char* name :
       {"pdfsig-escaped", "octal", "hexadecimal", "utf16-literal", "utf16-octal",
        "utf16-hexadecimal", "utf8", "continued", "pdfdoc", "long-name", "lines-in-name"}) {
    SCOPED_TRACE(name);
    const auto facts = FixtureFacts(dir / (std::string(name) + ".txt"));
    auto fact = [&](const char* key) {
      return facts.contains(key) ? FromHex(facts.at(key)) : std::string();
    };
    const auto shown = Check(h, dir / (std::string(name) + ".pdf"), {IDYES});
    ASSERT_EQ(shown.size(), 1u);
    const std::string& box = shown[0];
    std::string nameLine = ShownInBox(fact("name"));
    if (fact("name") != fact("cn")) {
      nameLine += " (certificate: CN = " + fact("cn") + ", O = Fixture Test PKI)";
    } else {
      EXPECT_EQ(box.find("certificate: "), std::string::npos) << box;
    }
    EXPECT_EQ(LineAfter(box, "Name: "), nameLine) << box;
    EXPECT_EQ(LineAfter(box, "Reason: "), ShownInBox(fact("reason"))) << box;
    EXPECT_EQ(LineAfter(box, "Timestamp: "), ShownInBox(fact("time"))) << box;
    for (const auto& [key, label] :
         {std::pair{"location", "Location: "}, std::pair{"contact", "Contact: "}}) {
      if (facts.contains(key)) {
        EXPECT_EQ(LineAfter(box, label), ShownInBox(fact(key))) << box;
      } else {
        EXPECT_FALSE(LineAfter(box, label).has_value()) << box;
      }
    }
    // The verdict's heading is the box's first line and no declared text makes another.
    EXPECT_TRUE(StartsWith(box, "--- V A L I D ----\n")) << box;
    EXPECT_EQ(box.find("\n--- "), std::string::npos) << box;
  }
}

// A signature changed after signing says so right after its heading (the field, the name, the
// reason and the time), before the place and the contact it declares.
TEST(IntegrityCheck, WhatChangedStandsBeforeWhatTheSignatureDeclares) {
  DialogHarness h("integrity-declared-changed");
  ASSERT_TRUE(h.Init());
  testsupport::ScratchDir dir("integrity-declared-changed");
  std::vector<std::uint8_t> bytes = testsupport::ReadFile(DeclaredTextsDir() / "octal.pdf");
  const std::string more = "\n% appended after signing\n";
  bytes.insert(bytes.end(), more.begin(), more.end());
  testsupport::WriteFile(dir / "octal-appended.pdf", bytes);
  const auto shown = Check(h, dir / "octal-appended.pdf", {IDYES});
  ASSERT_EQ(shown.size(), 1u);
  const std::string& box = shown[0];
  EXPECT_TRUE(StartsWith(box, "--- C H A N G E D   A F T E R   S I G N I N G ----\n")) << box;
  const std::string covers = LoadString(2312);
  const std::size_t changed = box.find(covers.substr(0, covers.find('\n')));
  const std::size_t time = box.find("\n\nTimestamp: ");
  const std::size_t location = box.find("\nLocation: ");
  ASSERT_NE(changed, std::string::npos) << box;
  ASSERT_NE(location, std::string::npos) << box;
  EXPECT_LT(time, changed) << box;
  EXPECT_LT(changed, location) << box;
  EXPECT_NE(box.find("\nContact: ", location), std::string::npos) << box;
}

// The reason of each cause, as its string says it.
std::uint32_t ReasonOf(const std::string& cause) {
  return testsupport::InvalidSignatureReasons().at(cause);
}

TEST(IntegrityCheck, EveryInvalidSignatureSaysWhy) {
  DialogHarness h("integrity-why");
  ASSERT_TRUE(h.Init());
  const std::filesystem::path dir = InvalidSignaturesDir();
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    const auto facts = FixtureFacts(std::filesystem::path(entry.path()).replace_extension(".txt"));
    const std::string cause = facts.at("cause");
    SCOPED_TRACE(entry.path().filename().string() + ": " + cause);
    if (cause == "none") continue;
    const auto shown = Check(h, entry.path(), {IDYES, IDYES});
    ASSERT_GE(shown.size(), 1u);
    ++checked;
    if (cause == "maker-filter") {
      EXPECT_EQ(shown[0], Text(2113));
      continue;
    }
    EXPECT_TRUE(StartsWith(shown[0], "--- I N V A L I D ----\n")) << shown[0];
    EXPECT_NE(shown[0].find("\n\n" + Text(ReasonOf(cause)) + "\n\n"), std::string::npos)
        << shown[0];
  }
  EXPECT_GE(checked, 16);
}

// A signature whose field is on no page, or covers no area of its page, gets no mark and says
// so; a field on a page is marked and its box is told to leave that mark in sight.
TEST(IntegrityCheck, AnInvisibleSignatureSaysItHasNoPlaceOnAPage) {
  DialogHarness h("integrity-invisible", Trusting());
  ASSERT_TRUE(h.Init());
  std::vector<std::optional<QRect>> marks;
  h.prompts.onMessage = [&](const std::string&) {
    marks.push_back(h.dlg().view()->highlightScreenRect());
  };
  auto shown = Check(h, RealToolDir() / "invisible-then-signed.pdf", {IDYES, IDYES});
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_EQ(marks.size(), 2u);
  // Invisible1 first, in the form's order: unmarked, and said to be on no page.
  EXPECT_NE(shown[0].find("Signature field: Invisible1"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("\n\n" + Text(2616)), std::string::npos) << shown[0];
  EXPECT_FALSE(marks[0].has_value());
  EXPECT_FALSE(h.prompts.shown()[0].inSight.has_value());
  // pdfsig's signature stands on the page with /Rect [0 0 0 0]: no more to be seen.
  EXPECT_NE(shown[1].find("Signature field: Signature2"), std::string::npos) << shown[1];
  EXPECT_NE(shown[1].find("\n\n" + Text(2616)), std::string::npos) << shown[1];
  EXPECT_FALSE(marks[1].has_value());

  marks.clear();
  shown = Check(h, Document("signed-one.pdf"));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].find(Text(2616)), std::string::npos) << shown[0];
  ASSERT_EQ(marks.size(), 1u);
  ASSERT_TRUE(marks[0].has_value());
  const std::optional<Rect32> inSight = h.prompts.shown()[0].inSight;
  ASSERT_TRUE(inSight.has_value());
  EXPECT_EQ(*inSight, (Rect32{marks[0]->left(), marks[0]->top(), marks[0]->right() + 1,
                              marks[0]->bottom() + 1}));
}

// With the program's own prompts the verdict box stands beside the marked field: on the
// screen the box's frame and the mark (with its frame) do not meet, where a box over the middle
// of the window, as boxes stand otherwise, would have covered the mark.
TEST(IntegrityCheck, TheVerdictBoxStandsBesideTheMarkedField) {
  GuiApp();
  testsupport::ScratchDir dir("integrity-beside");
  QtPrompts prompts;
  dokmora::CDokmoraDlg dialog(
      prompts, QString::fromStdString((dir / "profile.ini").string()),
      QString::fromStdString((InvalidSignaturesDir() / "cms-changed.pdf").string()));
  prompts.setOwner(&dialog);
  ASSERT_TRUE(dialog.OnInitDialog());
  dialog.setGeometry(40, 40, 700, 520);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect screen = dialog.screen()->availableGeometry();

  std::optional<QRect> mark, box, centred;
  ModalWatch<QMessageBox> watch([&](QMessageBox* shown) {
    mark = dialog.view()->highlightScreenRect();
    box = shown->frameGeometry();
    QRect middle(QPoint(), box->size());
    middle.moveCenter(dialog.frameGeometry().center());
    centred = middle;
    shown->button(QMessageBox::No)->click();
  });
  dialog.OnCheckIntegrity();
  ASSERT_TRUE(mark && box && centred);
  EXPECT_TRUE(centred->intersects(*mark)) << "the box would not have covered the mark anyway";
  EXPECT_FALSE(box->intersects(*mark))
      << "box " << box->x() << "," << box->y() << " " << box->width() << "x" << box->height()
      << ", mark " << mark->x() << "," << mark->y() << " " << mark->width() << "x"
      << mark->height();
  EXPECT_TRUE(screen.contains(*box));
}

// Where a box goes on a window that fills the screen, as a maximised one does, for signatures
// across the page that leave no room beside them: a signature at the foot of a page with a
// comment added later, and the first two of three signatures one below the other. The box
// stands on the screen beside, below or above the mark, never over the window's buttons; where
// there is no room, the view scrolls to make some; and the mark stays in sight, whole.
TEST(IntegrityCheck, TheVerdictBoxStaysOffTheWindowsButtons) {
  GuiApp();
  struct Case {
    const char* document;
    int boxes;
  } cases[] = {{"two-pages-annotated.pdf", 1}, {"signed-three.pdf", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    testsupport::ScratchDir dir("integrity-off-buttons");
    QtPrompts prompts;
    dokmora::CDokmoraDlg dialog(prompts, QString::fromStdString((dir / "profile.ini").string()),
                                QString::fromStdString(Document(c.document).string()));
    prompts.setOwner(&dialog);
    ASSERT_TRUE(dialog.OnInitDialog());
    const QRect screen = dialog.screen()->availableGeometry();
    dialog.setGeometry(screen);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    std::vector<QRect> buttons;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>()) {
      buttons.emplace_back(button->mapToGlobal(QPoint(0, 0)), button->size());
    }
    ASSERT_GE(buttons.size(), 5u);

    int shown = 0, changed = 0;
    ModalWatch<QMessageBox> watch([&](QMessageBox* box) {
      ++shown;
      const QRect at = box->frameGeometry();
      const std::optional<QRect> mark = dialog.view()->highlightScreenRect();
      const std::string where = std::to_string(at.x()) + "," + std::to_string(at.y()) + " " +
                                std::to_string(at.width()) + "x" + std::to_string(at.height());
      if (box->text().startsWith("--- C H A N G E D")) ++changed;
      EXPECT_TRUE(screen.contains(at)) << where;
      for (const QRect& button : buttons) {
        EXPECT_FALSE(at.intersects(button))
            << where << " covers a button at " << button.x() << "," << button.y();
      }
      EXPECT_TRUE(mark.has_value()) << where;
      if (mark) {
        EXPECT_FALSE(at.intersects(*mark)) << where << ", mark " << mark->x() << "," << mark->y();
        // The mark is seen whole: all of it lies inside the view.
        const std::optional<QRect> whole = dialog.view()->highlightViewportRect();
        ASSERT_TRUE(whole.has_value());
        EXPECT_TRUE(dialog.view()->viewport()->rect().contains(*whole))
            << "mark " << whole->y() << "-" << whole->bottom() << " in a view of "
            << dialog.view()->viewport()->height();
      }
      box->button(QMessageBox::Yes)->click();
    });
    dialog.OnCheckIntegrity();
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(changed, c.boxes == 1 ? 1 : 2);
  }
}

}  // namespace
