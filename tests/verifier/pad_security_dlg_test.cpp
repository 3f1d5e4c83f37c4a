// The pad security dialog offscreen: the picture and lines of its verdict, the grouped
// checksum, the device options in the horizontally scrolling list, the properties, the save
// button's visibility, and saving the signed revision through it (byte for byte against the
// prefixes the fixture generator recorded, and every failure shown).

#include "verifier/pad_security_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "tests/support/test_support.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/source_fixtures.h"
#include "verifier/hscroll_list_box.h"
#include "verify/keys/pad_signature.h"
#include "verify/signature_field_info.h"

namespace {

using namespace verifiertest;
using dokmora::CRSAPadSecurityDlg;
namespace fs = std::filesystem;

PadSecurityInfo Record() {
  PadSecurityInfo info;
  info.present = true;
  info.securityMode = u"COMBINATION";
  info.hash1Stored = info.hash1Computed = u"0A1B";
  info.hash2Status = S_OK;
  info.hash2 = u"2C3D";
  info.padSignatureExtent = 4;  // a PSS signature covers both two-byte hashes
  info.signer = u"Corvel Pad 4711";
  info.padCertificateCheck = PadCertificateCheck::kTrusted;
  info.serial = u"4711";
  info.firmware = u"2.17";
  info.keySource = u"Origin of the signing key: Generated inside of the pad";
  info.rsaScheme = u"PSS";
  info.hash1Algorithm = u"SHA256";
  info.timestamp = u"2024-06-11, 11:04:05(UTC)";
  info.deviceOptions = 0x00A5;
  info.contentLength = 100;
  return info;
}

QLabel* Label(CRSAPadSecurityDlg& d, const char* id) {
  return d.findChild<QLabel*>(id);
}

// Runs the dialog; `inside` looks at it while it is up, then it is closed.
void RunDialog(CRSAPadSecurityDlg& dialog, std::function<void(CRSAPadSecurityDlg&)> inside) {
  WhenModal<CRSAPadSecurityDlg>([inside](CRSAPadSecurityDlg& d) {
    inside(d);
    d.findChild<QPushButton*>(dokmora::kIdPadClose)->click();
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

// Which of the three pictures shows: 0 valid, 1 invalid, 2 warning, -1 none.
int ShownPicture(CRSAPadSecurityDlg& d) {
  const char* ids[3] = {dokmora::kIdPadValidPicture, dokmora::kIdPadInvalidPicture,
                        dokmora::kIdPadWarningPicture};
  int shown = -1;
  for (int i = 0; i < 3; ++i) {
    if (Label(d, ids[i])->isVisible()) {
      EXPECT_EQ(shown, -1) << "one picture at a time";
      shown = i;
    }
  }
  return shown;
}

TEST(PadSecurityDialog, VerdictPropertiesAndOptions) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  PadSecurityInfo info = Record();
  CRSAPadSecurityDlg dialog(prompts, nullptr);
  dialog.padSecurity = &info;
  dialog.fieldName = "Signature1";
  RunDialog(dialog, [](CRSAPadSecurityDlg& d) {
    EXPECT_EQ(d.windowTitle(), "RSA Pad Security for Signature1");
    EXPECT_EQ(ShownPicture(d), 0);
    EXPECT_EQ(Label(d, dokmora::kIdPadVerdictText)->text().toStdString(),
              Text(2061) + "\n" + Text(2063) + "\nThe data was signed by: Corvel Pad 4711\n");
    EXPECT_EQ(Label(d, dokmora::kIdPadSerial)->text(), "Serial number: 4711");
    EXPECT_EQ(Label(d, dokmora::kIdPadFirmware)->text(), "Firmware: 2.17");
    EXPECT_EQ(Label(d, dokmora::kIdPadKeySource)->text(),
              "Origin of the signing key: Generated inside of the pad");
    EXPECT_EQ(Label(d, dokmora::kIdPadRsaScheme)->text(), "RSA scheme: PSS");
    EXPECT_EQ(Label(d, dokmora::kIdPadHashAlgorithm)->text(), "Hash Algorithm: SHA256");
    EXPECT_EQ(Label(d, dokmora::kIdPadTimestamp)->text(), "2024-06-11, 11:04:05(UTC)");
    EXPECT_EQ(Label(d, dokmora::kIdPadVerdictText)->font().family(), "Courier New");
    // 0xA5 has bits 0, 2, 5 and 7: the lines of bits 1, 6, 8 and 9 remain.
    auto* list = d.findChild<CHScrollListBox*>(dokmora::kIdPadDeviceOptions);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(0)->text().toStdString(), Text(2072));
    EXPECT_EQ(list->item(1)->text().toStdString(), Text(2077));
    EXPECT_EQ(list->item(3)->text().toStdString(), Text(2080));
    EXPECT_TRUE(d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->isVisible());
  });

  // Each picture for its verdict; a checksum is grouped under its title.
  struct Case {
    const char16_t* mode;
    const char16_t* computed;
    HRESULT hash2;
    int picture;
  };
  for (const Case c :
       {Case{u"COMBINATION", u"FFFF", S_OK, 1}, Case{u"COMBINATION", u"0A1B", E_INVALIDARG, 2},
        Case{u"HASH2", u"", kCngInvalidSignature, 1}, Case{u"HASH1", u"", S_OK, 2},
        Case{u"combination", u"0A1B", S_OK, 0}}) {
    info = Record();
    info.securityMode = c.mode;
    info.hash1Computed = c.computed;
    info.hash2Status = c.hash2;
    info.deviceOptions = 0x3FF;
    info.contentLength = 0;
    info.hashAlgorithm = u"SHA256";
    info.checksum = u"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=";
    CRSAPadSecurityDlg again(prompts, nullptr);
    again.padSecurity = &info;
    RunDialog(again, [&](CRSAPadSecurityDlg& d) {
      EXPECT_EQ(ShownPicture(d), c.picture);
      EXPECT_TRUE(Label(d, dokmora::kIdPadVerdictText)
                      ->text()
                      .endsWith("SHA256-Checksum(Please verify with image):\n"
                                "47DEQp j8 HBSa +/ TI mW+5JC euQeRk m5 NMpJ WZ G3 hSuFU="));
      auto* list = d.findChild<CHScrollListBox*>(dokmora::kIdPadDeviceOptions);
      ASSERT_EQ(list->count(), 1);
      EXPECT_EQ(list->item(0)->text(), "Factory default");
      // Nothing to save without the signed length.
      EXPECT_FALSE(d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->isVisible());
    });
  }

  // Without a record: the template's texts only.
  CRSAPadSecurityDlg empty(prompts, nullptr);
  RunDialog(empty, [](CRSAPadSecurityDlg& d) {
    EXPECT_EQ(ShownPicture(d), -1);
    EXPECT_TRUE(Label(d, dokmora::kIdPadVerdictText)->text().isEmpty());
    EXPECT_EQ(d.findChild<CHScrollListBox*>(dokmora::kIdPadDeviceOptions)->count(), 0);
  });
}

TEST(PadSecurityDialog, TheListScrollsToItsWidestLine) {
  GuiApp();
  CHScrollListBox list;
  list.resize(120, 80);
  list.show();
  list.AddString("short");
  const int narrow = list.GetHorizontalExtent();
  EXPECT_EQ(narrow, list.GetTextWidth("short"));
  QApplication::processEvents();
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
  const QString wide(60, QChar('W'));
  list.AddString(wide);
  QApplication::processEvents();
  EXPECT_EQ(list.GetHorizontalExtent(), list.GetTextWidth(wide));
  EXPECT_TRUE(list.horizontalScrollBar()->isVisible());
  EXPECT_GE(list.horizontalScrollBar()->maximum(), list.GetTextWidth(wide) - 120);
  EXPECT_EQ(list.DeleteString(1), 1);
  EXPECT_EQ(list.GetHorizontalExtent(), narrow);
  EXPECT_EQ(list.DeleteString(5), -1);
  list.AddString(wide);
  list.ResetContent();
  QApplication::processEvents();
  EXPECT_EQ(list.GetHorizontalExtent(), 0);
  EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
}

TEST(PadSecurityDialog, SaveRevisionWritesTheSignedPrefixes) {
  GuiApp();
  testsupport::ScratchDir dir("pad-save-revision");
  const fs::path document = dir / "contract.pdf";
  fs::copy_file(SourceFile("revision.pdf"), document);
  PadSecurityInfo info = Record();
  info.contentLength = static_cast<std::uint32_t>(ManifestNumber("revision.signed"));
  info.originalLength = static_cast<std::uint32_t>(ManifestNumber("revision.original"));

  HookedPrompts prompts;
  const fs::path target = dir / "Saved.PDF";
  prompts.AnswerFile(target.string());
  CRSAPadSecurityDlg dialog(prompts, nullptr);
  dialog.padSecurity = &info;
  dialog.documentPath = QString::fromStdString(document.string());
  dialog.fieldName = "Sig:1?";
  RunDialog(dialog, [](CRSAPadSecurityDlg& d) {
    d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->click();
  });
  ASSERT_EQ(prompts.shown().size(), 1u);
  const auto& request = prompts.shown()[0].file;
  EXPECT_EQ(request.initialFileName, "contract_before_Sig_1_");
  EXPECT_EQ(request.defaultExtension, "pdf");
  EXPECT_EQ(request.flags, OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY);
  ASSERT_EQ(request.filters.size(), 2u);
  EXPECT_EQ(request.filters[0].label, "PDF Files (*.pdf)");
  const auto cmp = [](const fs::path& a, const fs::path& b) {
    return testsupport::RunCommand("cmp " + testsupport::ShellQuote(a.string()) + " " +
                                   testsupport::ShellQuote(b.string()));
  };
  EXPECT_EQ(cmp(target, SourceFile("revision-signed.pdf")), 0);
  EXPECT_EQ(cmp(dir / "Saved_original.PDF", SourceFile("revision-original.pdf")), 0);

  // Again onto the same names: the save dialog asked for the first file, the second is asked
  // for here; No writes nothing.
  prompts.clear();
  prompts.AnswerFile(target.string());
  prompts.AnswerMessage(IDNO);
  fs::remove(target);
  RunDialog(dialog, [](CRSAPadSecurityDlg& d) {
    d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->click();
  });
  EXPECT_EQ(prompts.messageTexts(),
            std::vector<std::string>{Text(2398, {(dir / "Saved_original.PDF").string()})});
  EXPECT_FALSE(fs::exists(target));

  // The open document is never the target; a cancelled save dialog does nothing.
  prompts.clear();
  prompts.AnswerFile(document.string());
  prompts.AnswerFile(std::nullopt);
  RunDialog(dialog, [](CRSAPadSecurityDlg& d) {
    d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->click();
    d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->click();
  });
  EXPECT_EQ(prompts.messageTexts(), std::vector<std::string>{Text(2397, {document.string()})});
  EXPECT_EQ(fs::file_size(document),
            static_cast<std::uintmax_t>(ManifestNumber("revision.length")));

  // A signed length beyond the document: the error is shown, nothing is written.
  info.contentLength = 1u << 30;
  prompts.clear();
  prompts.AnswerFile((dir / "long.pdf").string());
  RunDialog(dialog, [](CRSAPadSecurityDlg& d) {
    d.findChild<QPushButton*>(dokmora::kIdSaveRevision)->click();
  });
  ASSERT_EQ(prompts.messageTexts().size(), 1u);
  EXPECT_EQ(prompts.messageTexts()[0].rfind(Text(2399, {document.string(), ""}), 0), 0u);
  EXPECT_NE(prompts.messageTexts()[0].find("UNKNOWN failed with error 0x1E in "
                                           "_SavePdfForContentlength_"),
            std::string::npos);
  EXPECT_EQ(prompts.shown()[1].type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_FALSE(fs::exists(dir / "long.pdf"));
}

}  // namespace
