// "Show the signature data" headless: each decryption method and key case of the PDF signature
// fields, hash 1 and hash 2, and the sources the command walks, driven with scripted answers.
// Each test asserts the sequence of messages, key dialogs, marks in the view and signatures
// handed to the viewer, and what the viewer was given (the six texts, the sign data, the hash
// verdicts). Documents come from tests/fixtures/make_bio_documents.py.

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/integrity_fixtures.h"
#include "tests/verifier/workflow_log.h"
#include "verify/keys/pad_signature.h"

namespace {

using namespace verifiertest;
using dokmora::HashVerdict;
using Events = std::vector<std::string>;

std::filesystem::path Bio(const std::string& name) {
  return BioDocumentDir() / name;
}

std::vector<std::uint8_t> Shown(const std::string& document, const std::string& field) {
  return testsupport::ReadFile(Bio(document + "." + field + ".sdb"));
}

KeyAnswer StoreCertificate(const char* subject = "Bio Recipient 2048") {
  return {{}, {}, subject};
}

// A folder holding one pad-maker certificate of the key fixtures.
QString PadMakers(const testsupport::ScratchDir& dir, const char* certificate) {
  const auto folder = dir / (std::string("makers-") + certificate);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(KeyDir() / certificate, folder / certificate,
                             std::filesystem::copy_options::overwrite_existing);
  return QString::fromStdString(folder.string());
}

// The marks of the fixture's fields in the view: one page of 612 x 792 points, fields 130 x 60
// points in a row from (40, 50), in the view's top-left coordinates.
std::string Mark(int slot) {
  const int left = 40 + 140 * slot;
  return "mark 1 " + std::to_string(left) + " 682 " + std::to_string(left + 130) + " 742";
}

std::string View(const std::string& name) {
  return "view " + name;
}

std::string Message(std::uint32_t id, std::initializer_list<std::string> args = {}) {
  return "message " + Text(id, args);
}

using Harness = WorkflowHarness;

TEST(ShowSignatureData, StandardMethodNeedsNoKeyAndShowsTheSixTexts) {
  Harness t("show-standard");
  ShowData(t.h, Bio("standard.pdf"));
  EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
  ASSERT_EQ(t.log.viewed.size(), 1u);
  const auto& seen = t.log.viewed[0];
  EXPECT_EQ(seen.request.signData, Shown("standard", "Signature1"));
  EXPECT_EQ(seen.request.texts.version, "ondrevik signo 8.2");
  EXPECT_TRUE(seen.request.texts.timestamp.startsWith("D:"));
  EXPECT_EQ(seen.request.texts.padType, "ondrevik Lorrin Pad");
  EXPECT_EQ(seen.request.texts.padId, "4711");
  EXPECT_EQ(seen.request.texts.machine, "desk-07");
  EXPECT_EQ(seen.request.texts.user, "Anna Example");
  EXPECT_EQ(seen.request.verdicts.hash1, HashVerdict::kValid);
  EXPECT_EQ(seen.request.verdicts.hash2, HashVerdict::kNotApplicable);
  EXPECT_TRUE(seen.hasPadSecurity);
  EXPECT_FALSE(seen.present);
  // No key was asked for, and none is loaded now.
  EXPECT_FALSE(t.h.dlg().keyLoaded());

  // The bundled sample is such a document, enciphered with the development secrets.
  if (!std::string_view(testpaths::kSecretsFile).ends_with("development.secrets")) return;
  t.log.events.clear();
  t.log.viewed.clear();
  ShowData(t.h, std::filesystem::path(testpaths::kSourceDir) / "samples" / "signed-contract.pdf");
  EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
  ASSERT_EQ(t.log.viewed.size(), 1u);
  EXPECT_EQ(t.log.viewed[0].request.verdicts.hash1, HashVerdict::kValid);
  EXPECT_EQ(t.log.viewed[0].request.signData,
            testsupport::ReadFile(std::filesystem::path(testpaths::kSourceDir) / "samples" /
                                  "signature-a.sdb"));
}

TEST(ShowSignatureData, EveryKindOfKeyOpensTheKeyEncryptedField) {
  struct Case {
    const char* name;
    KeyAnswer key;
  };
  const Case cases[] = {
      {"PKCS #12", KeyFile("modern.p12")},       {"legacy PKCS #12", KeyFile("legacy.p12")},
      {"PEM", KeyFile("rsa2048.pem", "")},       {"KEY", KeyFile("rsa2048.key", "")},
      {"store certificate", StoreCertificate()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness t(std::string("show-key-") + c.name, StoreSettings());
    t.log.keyAnswers.push_back(c.key);
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Mark(0), View("Signature1"), "unmark"}));
    ASSERT_EQ(t.log.viewed.size(), 1u);
    const auto& seen = t.log.viewed[0].request;
    EXPECT_EQ(seen.signData, Shown("keyfile", "Signature1"));
    EXPECT_EQ(seen.texts.padType, "ondrevik Ruvo Pad");
    EXPECT_EQ(seen.texts.padId, "815");
    EXPECT_EQ(seen.texts.user, "Bert Witness");
    EXPECT_EQ(seen.texts.machine, "");
    EXPECT_EQ(seen.verdicts.hash1, HashVerdict::kValid);  // SHA-512 over the first revision

    // A second run asks no more: the key chosen once serves on.
    t.log.events.clear();
    t.h.dlg().OnShowSignatureData();
    EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
  }
}

TEST(ShowSignatureData, KeyFailures) {
  // A key that does not belong to the field: the box names the field and the certificate the
  // data were encrypted for; No ends the run.
  {
    Harness t("show-wrong-key", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("rsa1024.p12"));
    t.h.prompts.AnswerMessage(IDNO);
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(
        t.log.events,
        (Events{"key dialog", Mark(0),
                Message(2026, {"Signature1", "Bio Recipient 2048, Ondrevik Test"}), "unmark"}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR}));
  }
  // A wrong password: the key dialog's own message, and the run ends.
  {
    Harness t("show-wrong-password", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("modern.p12", "wrong"));
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Message(2044)}));
    EXPECT_TRUE(t.log.viewed.empty());
    EXPECT_TRUE(t.h.dlg().keyPassword().isEmpty());
  }
  // A cancelled key choice ends the run without a word.
  {
    Harness t("show-key-cancelled", StoreSettings());
    t.log.keyAnswers.push_back(std::nullopt);
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog"}));
  }
  // A key file named earlier is not read once a store certificate is chosen, even when it is
  // gone; nothing asks for a key either, since a certificate is selected.
  {
    Harness t("show-stale-keyfile",
              StoreSettings({{"Keyfile", "/gone/old.p12"}, {"Certificate", "Bio Recipient 2048"}}));
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
    ASSERT_EQ(t.log.viewed.size(), 1u);
    EXPECT_EQ(t.log.viewed[0].request.signData, Shown("keyfile", "Signature1"));
  }
  // A key chosen earlier whose file has gone since: string 2025, the run ends.
  {
    Harness t("show-key-unreadable", StoreSettings());
    const auto copy = t.h.Copy(KeyDir() / "modern.p12", "chosen.p12");
    t.log.keyAnswers.push_back(KeyAnswer{QString::fromStdString(copy.string()), "secret", {}});
    t.h.dlg().OnOpenKeyFile();
    ASSERT_TRUE(t.h.dlg().keyLoaded());
    std::filesystem::remove(copy);
    t.log.events.clear();
    ShowData(t.h, Bio("keyfile.pdf"));
    EXPECT_EQ(t.log.events, (Events{Message(2025)}));
  }
}

TEST(ShowSignatureData, TwoFieldsNextCancelAndYes) {
  // Next on both fields: the Standard field needs no key, the second asks for one.
  {
    Harness t("show-two", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    ShowData(t.h, Bio("two-fields.pdf"));
    EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark", "key dialog", Mark(1),
                                    View("Signature2"), "unmark"}));
    ASSERT_EQ(t.log.viewed.size(), 2u);
    EXPECT_EQ(t.log.viewed[0].request.signData, Shown("two-fields", "Signature1"));
    EXPECT_EQ(t.log.viewed[1].request.signData, Shown("two-fields", "Signature2"));
    // Nothing of the first field stays with the second.
    EXPECT_EQ(t.log.viewed[0].request.texts.padId, "4711");
    EXPECT_EQ(t.log.viewed[1].request.texts.padId, "815");
    EXPECT_EQ(t.log.viewed[1].request.texts.machine, "");
    for (const auto& seen : t.log.viewed) {
      EXPECT_EQ(seen.request.verdicts.hash1, HashVerdict::kValid);
    }
  }
  // Cancel in the first viewer ends the run.
  {
    Harness t("show-two-cancel", StoreSettings());
    t.log.viewerAnswers.push_back(IDCANCEL);
    ShowData(t.h, Bio("two-fields.pdf"));
    EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
  }
  // A wrong key for the second field, Yes: on to the next field (there is none).
  {
    Harness t("show-two-yes", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("rsa1024.pem", ""));
    t.h.prompts.AnswerMessage(IDYES);
    ShowData(t.h, Bio("two-fields.pdf"));
    EXPECT_EQ(
        t.log.events,
        (Events{Mark(0), View("Signature1"), "unmark", "key dialog", Mark(1),
                Message(2026, {"Signature2", "Bio Recipient 2048, Ondrevik Test"}), "unmark"}));
  }
}

TEST(ShowSignatureData, HashOneVerdicts) {
  Harness t("show-hash1", StoreSettings());
  t.log.keyAnswers.push_back(KeyFile("rsa1024.pem", ""));

  // Changed after signing: the box says so, and the viewer shows the verdict.
  ShowData(t.h, Bio("changed.pdf"));
  ASSERT_EQ(t.log.events.size(), 4u);
  EXPECT_EQ(t.log.events[1].rfind("message DOCUMENT HASH1: ", 0), 0u);
  EXPECT_NE(t.log.events[1].find("\n\n IS INVALID\n\nDOCUMENT HASH1: "), std::string::npos);
  EXPECT_NE(t.log.events[1].find("\n\nSIGNED BY: Anna Example"), std::string::npos);
  EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONERROR}));
  EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kInvalid);

  // A record without a document hash: nothing to compare, which is no verdict of INVALID.
  t.log.events.clear();
  ShowData(t.h, Bio("no-hash.pdf"));
  EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
  EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kNotComputed);

  // The maker's plug-in signature: its hash 1 (SHA-1 by the hash's length) holds, and a change
  // is reported for it as for any field, also as the first field read.
  t.log.events.clear();
  ShowData(t.h, Bio("folvane.pdf"));
  EXPECT_EQ(t.log.events, (Events{"key dialog", Mark(0), View("Signature1"), "unmark"}));
  EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kValid);
  EXPECT_EQ(t.log.viewed.back().request.signData, Shown("folvane", "Signature1"));
  t.log.events.clear();
  ShowData(t.h, Bio("folvane-changed.pdf"));
  ASSERT_EQ(t.log.events.size(), 4u);
  EXPECT_EQ(t.log.events[1].rfind("message DOCUMENT HASH1: ", 0), 0u);
  EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kInvalid);
}

TEST(ShowSignatureData, PadEncryptedFieldsInEveryMode) {
  Harness t("show-pad", StoreSettings());
  t.log.keyAnswers.push_back(KeyFile("modern.p12"));
  ShowData(t.h, Bio("pad-modes.pdf"));
  const char* titles[] = {"PadCombinationPss", "PadHash1Pss", "PadHash2Pkcs1",
                          "PadCombinationPkcs1"};
  Events expected{"key dialog"};
  for (int slot = 0; slot < 4; ++slot) {
    expected.insert(expected.end(), {Mark(slot), View(titles[slot]), "unmark"});
  }
  EXPECT_EQ(t.log.events, expected);
  ASSERT_EQ(t.log.viewed.size(), 4u);
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(titles[slot]);
    const auto& seen = t.log.viewed[static_cast<std::size_t>(slot)];
    EXPECT_EQ(seen.request.signData, Shown("pad-modes", titles[slot]));
    EXPECT_EQ(seen.request.texts.padType, "ondrevik Ruvo Pad");
    EXPECT_EQ(seen.request.texts.user, "Erika Muster");
    EXPECT_EQ(seen.request.texts.version, "ondrevik pad signo 9.1");
    // The PKCS #1 v1.5 signature of COMBINATION mode holds over hash 2 alone: hash 1 matches,
    // but the pad does not vouch for it.
    EXPECT_EQ(seen.request.verdicts.hash1,
              slot == 3 ? HashVerdict::kNotCoveredByPad : HashVerdict::kValid);
    EXPECT_EQ(seen.request.verdicts.hash2, HashVerdict::kValid);
    EXPECT_TRUE(seen.present);
    EXPECT_EQ(seen.hash2Status, S_OK);
    // Without a folder of trusted pad makers the pad's certificate is not checked.
    EXPECT_EQ(seen.padCertificateCheck, PadCertificateCheck::kNotVerified);
  }

  // Next, then Cancel.
  t.log.events.clear();
  t.log.viewerAnswers = {IDOK, IDCANCEL};
  t.h.dlg().OnShowSignatureData();
  EXPECT_EQ(t.log.events,
            (Events{Mark(0), View(titles[0]), "unmark", Mark(1), View(titles[1]), "unmark"}));
}

TEST(ShowSignatureData, PadEncryptedHashesAndThePadMaker) {
  testsupport::ScratchDir folders("show-pad-folders");
  const QString trusted = PadMakers(folders, "padmaker.crt");
  const QString other = PadMakers(folders, "othermaker.crt");

  {
    Harness t("show-pad-trusted", StoreSettings({{"PadMakerCertificates", trusted}}));
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    ShowData(t.h, Bio("pad-badsignature.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Mark(0), View("Signature1"), "unmark"}));
    ASSERT_EQ(t.log.viewed.size(), 1u);
    EXPECT_EQ(t.log.viewed[0].request.verdicts.hash1, HashVerdict::kValid);
    EXPECT_EQ(t.log.viewed[0].request.verdicts.hash2, HashVerdict::kInvalid);

    t.log.events.clear();
    ShowData(t.h, Bio("pad-changed.pdf"));
    ASSERT_EQ(t.log.events.size(), 4u);
    EXPECT_EQ(t.log.events[1].rfind("message DOCUMENT HASH1: ", 0), 0u);
    EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kInvalid);
    // The pad signed what it saw: its signature holds, by a trusted pad maker's pad.
    EXPECT_EQ(t.log.viewed.back().request.verdicts.hash2, HashVerdict::kValid);
    EXPECT_EQ(t.log.viewed.back().padCertificateCheck, PadCertificateCheck::kTrusted);
  }
  // A hash 1 that cannot be computed (the block names a length beyond the file) is said so and
  // is no verdict; without a length there is nothing to compute and nothing to say.
  {
    Harness t("show-pad-length", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    ShowData(t.h, Bio("pad-longlength.pdf"));
    EXPECT_EQ(t.log.events,
              (Events{"key dialog", Mark(0), Message(2090), View("Signature1"), "unmark"}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONWARNING}));
    ASSERT_EQ(t.log.viewed.size(), 1u);
    EXPECT_EQ(t.log.viewed[0].request.verdicts.hash1, HashVerdict::kNotComputed);
    EXPECT_EQ(t.log.viewed[0].request.verdicts.hash2, HashVerdict::kValid);
    EXPECT_EQ(t.h.dlg().ShowSignatureFieldData(t.h.dlg().documentPath()), E_FAIL);

    t.log.events.clear();
    ShowData(t.h, Bio("pad-nolength.pdf"));
    EXPECT_EQ(t.log.events, (Events{Mark(0), View("Signature1"), "unmark"}));
    EXPECT_EQ(t.log.viewed.back().request.verdicts.hash1, HashVerdict::kNotComputed);
  }
  {
    Harness t("show-pad-untrusted", StoreSettings({{"PadMakerCertificates", other}}));
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    ShowData(t.h, Bio("pad-modes.pdf"));
    ASSERT_EQ(t.log.viewed.size(), 4u);
    EXPECT_EQ(t.log.viewed[0].request.verdicts.hash2, HashVerdict::kValid);
    EXPECT_EQ(t.log.viewed[0].padCertificateCheck, PadCertificateCheck::kUntrusted);
  }
}

TEST(ShowSignatureData, PadEncryptedFieldsRefuseOtherKeys) {
  struct Case {
    KeyAnswer key;
    std::uint32_t message;
  };
  const Case cases[] = {
      {KeyFile("rsa2048.key", ""), 2055},
      {KeyFile("rsa2048.pem", ""), 2055},
      {StoreCertificate(), 2039},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.keyFile.toStdString() + c.key.certificate.toStdString());
    Harness t("show-pad-refused", StoreSettings());
    t.log.keyAnswers.push_back(c.key);
    ShowData(t.h, Bio("pad-modes.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Mark(0), Message(c.message), "unmark"}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONWARNING}));
  }
  // A PKCS #12 key file with a store certificate also selected: the certificate counts.
  Harness t("show-pad-store-and-p12", StoreSettings({{"Keyfile", KeyPath("modern.p12")},
                                                     {"Certificate", "Bio Recipient 2048"}}));
  ShowData(t.h, Bio("pad-modes.pdf"));
  EXPECT_EQ(t.log.events, (Events{Mark(0), Message(2039), "unmark"}));
}

TEST(ShowSignatureData, FieldsPassedOverAndRecordsThatCannotBeRead) {
  Harness t("show-skipped", StoreSettings());
  // The unsigned field and the field on no page pass silently; the one whose data cannot be
  // read is named.
  ShowData(t.h, Bio("skipped-fields.pdf"));
  EXPECT_EQ(t.log.events,
            (Events{Message(2054, {"Broken"}), Mark(2), View("Signature1"), "unmark"}));
  EXPECT_EQ(t.log.viewed.back().request.signData, Shown("skipped-fields", "Signature1"));

  // A record whose sign data are empty: string 2027, the run ends.
  t.log.events.clear();
  ShowData(t.h, Bio("bad-record.pdf"));
  EXPECT_EQ(t.log.events, (Events{Mark(0), Message(2027), "unmark"}));
}

TEST(ShowSignatureData, TheSourcesInTheirOrder) {
  // No document.
  {
    Harness t("show-none");
    t.h.dlg().OnShowSignatureData();
    EXPECT_EQ(t.log.events, (Events{Message(2041)}));
  }
  // A PDF without any signature: the key rule runs first (a key file chosen whose password is
  // given asks once), then string 2037.
  {
    Harness t("show-nosignature", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("modern.p12"));
    ShowData(t.h, Document("seal-missing.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Message(2037)}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONINFORMATION}));
  }
  // The key rule asks twice when the key chosen first has no password and is no PEM file; a
  // cancel there ends the command without a word.
  {
    Harness t("show-keyrule-twice", StoreSettings());
    t.log.keyAnswers = {KeyFile("empty.p12", ""), std::nullopt};
    ShowData(t.h, Document("seal-missing.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", "key dialog"}));
  }
  // A PEM key with an empty password asks once.
  {
    Harness t("show-keyrule-pem", StoreSettings());
    t.log.keyAnswers.push_back(KeyFile("rsa2048.pem", ""));
    ShowData(t.h, Document("seal-missing.pdf"));
    EXPECT_EQ(t.log.events, (Events{"key dialog", Message(2037)}));
  }
  // A content-signing field without sign data is named, not passed over in silence.
  {
    Harness t("show-content-signing", StoreSettings({{"Keyfile", KeyPath("rsa2048.pem")}}));
    ShowData(t.h, Document("content-signing.pdf"));
    EXPECT_EQ(t.log.events, (Events{"mark 1 10 20 110 70",
                                    "message " + Text(2436, {"ondrevik_CS_1"}), "unmark"}));
  }
  // A TIFF document without signatures: string 2037.
  {
    Harness t("show-tiff");
    ShowData(t.h, Document("plain.tif"));
    EXPECT_EQ(t.log.events, (Events{Message(2037)}));
  }
}

// The bundled sample cut short inside its signature dictionary: the field is named as damaged,
// no key is asked for and nothing is shown; a field without a name is said to be one.
TEST(ShowSignatureData, ASignatureFieldCutShortIsDamagedNotUnsigned) {
  Harness t("show-cut");
  int checked = 0;
  for (const CutSample& cut : CutSamples(t.h.dir / "cut")) {
    if (cut.cut != Cut::kInsideSignature) continue;
    SCOPED_TRACE(cut.name);
    ++checked;
    t.log.events.clear();
    ShowData(t.h, cut.file);
    EXPECT_EQ(t.log.events, (Events{Message(2382, {"Signature1"})}));
    EXPECT_EQ(t.h.messageTypes(), (std::vector<unsigned>{MB_ICONERROR}));
  }
  EXPECT_EQ(checked, 3);
  t.log.events.clear();
  ShowData(t.h, IntegrityDir() / "damaged-unnamed.pdf");
  EXPECT_EQ(t.log.events, (Events{Message(2383)}));
  EXPECT_TRUE(t.log.viewed.empty());
}

}  // namespace
