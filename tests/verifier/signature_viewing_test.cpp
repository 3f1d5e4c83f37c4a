// The signature viewing dialog offscreen: its texts and title, the replay that starts by
// itself, the state without sign data, the pad security button, Next, Cancel and the close
// box, and the graph dialog it owns; then the dialog as the main window shows it.

#include "verifier/signature_viewing.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "platform/controls/document_view.h"
#include "platform/controls/signature_view.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/revision_fixtures.h"
#include "tests/verifier/workflow_log.h"
#include "verifier/pad_security_dlg.h"
#include "verify/signature_field_info.h"

namespace {

using namespace verifiertest;
using dokmora::CSignatureViewing;
using dokmora::HashVerdict;

std::vector<std::uint8_t> SampleSignData() {
  return testsupport::ReadFile(std::filesystem::path(testpaths::kSourceDir) / "samples" /
                               "signature-a.sdb");
}

QString EditText(CSignatureViewing& dialog, const char* id) {
  return dialog.findChild<QLineEdit*>(id)->text();
}

QPushButton* Button(CSignatureViewing& dialog, const char* id) {
  return dialog.findChild<QPushButton*>(id);
}

QLabel* Label(CSignatureViewing& dialog, const char* id) {
  return dialog.findChild<QLabel*>(id);
}

// Runs the dialog modally; `inside` looks at it while it is up and ends it.
int RunDialog(CSignatureViewing& dialog, std::function<void(CSignatureViewing&)> inside) {
  WhenModal<CSignatureViewing>(std::move(inside));
  return dialog.DoModal();
}

TEST(SignatureViewing, TextsTitleVerdictsAndTheReplayThatStartsByItself) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  CSignatureViewing dialog(prompts, nullptr, SampleSignData());
  dialog.texts = {"signo 8.2", "D:20240611", "ondrevik Lorrin Pad", "4711", "desk-07", "Anna"};
  dialog.titleName = "Signature1";
  dialog.verdicts = {HashVerdict::kValid, HashVerdict::kNotApplicable};
  const int result = RunDialog(dialog, [](CSignatureViewing& d) {
    EXPECT_EQ(d.windowTitle(), "Signature viewing for Signature1");
    EXPECT_EQ(EditText(d, dokmora::kIdVersionText), "signo 8.2");
    EXPECT_EQ(EditText(d, dokmora::kIdTimestampText), "D:20240611");
    EXPECT_EQ(EditText(d, dokmora::kIdPadTypeText), "ondrevik Lorrin Pad");
    EXPECT_EQ(EditText(d, dokmora::kIdPadIdText), "4711");
    EXPECT_EQ(EditText(d, dokmora::kIdMachineText), "desk-07");
    EXPECT_EQ(EditText(d, dokmora::kIdUserText), "Anna");
    EXPECT_TRUE(d.findChild<QLineEdit*>(dokmora::kIdUserText)->isReadOnly());
    EXPECT_EQ(Label(d, dokmora::kIdHashVerdicts)->text(), "Document hash (hash 1): valid");
    EXPECT_TRUE(d.SignatureView()->isVisible());
    EXPECT_FALSE(Label(d, dokmora::kIdNotDecrypted)->isVisible());
    EXPECT_FALSE(Button(d, dokmora::kIdPadSecurity)->isVisible());
    // The replay starts once the dialog is up, and runs by the points' own times.
    QTest::qWait(CSignatureViewing::kAutoReplayDelayMs + 300);
    EXPECT_TRUE(d.SignatureView()->IsDrawing());
    EXPECT_GT(d.SignatureView()->DrawnIndex(), 0);
    EXPECT_LT(d.SignatureView()->DrawnIndex(), d.SignatureView()->PointCount() - 1);
    // ">" replays from the start.
    Button(d, dokmora::kIdReplay)->click();
    EXPECT_EQ(d.SignatureView()->DrawnIndex(), 0);
    Button(d, dokmora::kIdViewNext)->click();
    // Next stops the drawing before the dialog closes.
    EXPECT_FALSE(d.SignatureView()->IsDrawing());
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(SignatureViewing, WithoutSignDataItSaysSoAndCancelAndTheCloseBoxStop) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  for (const char* way : {"cancel", "close box"}) {
    SCOPED_TRACE(way);
    CSignatureViewing dialog(prompts, nullptr, {});
    dialog.titleName = "Signature2";
    const int result = RunDialog(dialog, [way](CSignatureViewing& d) {
      EXPECT_FALSE(d.SignatureView()->isVisible());
      EXPECT_FALSE(d.SignatureView()->isEnabled());
      EXPECT_FALSE(Button(d, dokmora::kIdShowGraph)->isEnabled());
      QLabel* notDecrypted = Label(d, dokmora::kIdNotDecrypted);
      EXPECT_TRUE(notDecrypted->isVisible());
      EXPECT_EQ(notDecrypted->text(), "Can not be decrypted!\n\nNOT POSSIBLE TO DISPLAY!");
      EXPECT_FALSE(Label(d, dokmora::kIdHashVerdicts)->isVisible());
      if (std::string(way) == "cancel") {
        Button(d, dokmora::kIdViewCancel)->click();
      } else {
        d.close();
      }
    });
    EXPECT_EQ(result, IDCANCEL);
  }
}

TEST(SignatureViewing, SignDataTheControlCannotReadAreShownAsNoneWithTheReason) {
  // A field whose decrypted record carries no sign data, on the whole road; and a blob cut
  // after its header, handed over directly.
  DialogHarness h("viewing-unreadable");
  ASSERT_TRUE(h.Init());
  const auto expectNone = [](CSignatureViewing& d) {
    EXPECT_FALSE(d.SignatureView()->isVisible());
    EXPECT_FALSE(d.SignatureView()->isEnabled());
    EXPECT_FALSE(Button(d, dokmora::kIdShowGraph)->isEnabled());
    QLabel* notDecrypted = Label(d, dokmora::kIdNotDecrypted);
    EXPECT_TRUE(notDecrypted->isVisible());
    EXPECT_TRUE(notDecrypted->text().endsWith(QString::fromStdString("\n\n" + Text(2400))))
        << notDecrypted->text().toStdString();
  };
  int seen = 0;
  WhenModal<CSignatureViewing>([&](CSignatureViewing& d) {
    ++seen;
    EXPECT_EQ(d.titleName, "Signature1");
    expectNone(d);
    Button(d, dokmora::kIdViewNext)->click();
  });
  ShowData(h, h.Copy(RevisionDocument("no-sign-data")));
  EXPECT_EQ(seen, 1);

  std::vector<std::uint8_t> cut = SampleSignData();
  cut.resize(40);
  CSignatureViewing dialog(h.prompts, nullptr, cut);
  RunDialog(dialog, [&](CSignatureViewing& d) {
    expectNone(d);
    Button(d, dokmora::kIdViewNext)->click();
  });
}

TEST(SignatureViewing, ThePadSecurityButtonAndTheHashTwoVerdict) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  SignatureFieldInfo record;
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present);
    record.present = present;
    record.padCertificateCheck = PadCertificateCheck::kUntrusted;
    record.padCertificateProblem = u"issuer unknown";
    CSignatureViewing dialog(prompts, nullptr, SampleSignData());
    dialog.padSecurity = &record;
    dialog.verdicts = {HashVerdict::kNotComputed, HashVerdict::kInvalid};
    dialog.titleName = "Signature1";
    RunDialog(dialog, [present, &record](CSignatureViewing& d) {
      QPushButton* padSecurity = Button(d, dokmora::kIdPadSecurity);
      EXPECT_EQ(padSecurity->isVisible(), present);
      EXPECT_EQ(padSecurity->text(), "RSA Pad Security");
      // It opens the pad security dialog with the record and the signature's name; the viewing
      // dialog stays.
      if (present) {
        bool opened = false;
        WhenModal<dokmora::CRSAPadSecurityDlg>([&](dokmora::CRSAPadSecurityDlg& pad) {
          opened = true;
          EXPECT_EQ(pad.padSecurity, &record);
          EXPECT_EQ(pad.windowTitle(), "RSA Pad Security for Signature1");
          pad.findChild<QPushButton*>(dokmora::kIdPadClose)->click();
        });
        padSecurity->click();
        EXPECT_TRUE(opened);
      }
      EXPECT_TRUE(d.isVisible());
      EXPECT_EQ(Label(d, dokmora::kIdHashVerdicts)->text(),
                "Document hash (hash 1): not computed\n"
                "Biometric data hash (hash 2): INVALID\n"
                "The pad's certificate is not trusted: issuer unknown");
      Button(d, dokmora::kIdViewNext)->click();
    });
  }
}

TEST(SignatureViewing, TheGraphDialogKeepsTheButtonDisabledWhileItIsOpen) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  QPointer<CVerifierGraphDlg> graph;
  {
    CSignatureViewing dialog(prompts, nullptr, SampleSignData());
    dialog.titleName = "Signature1";
    RunDialog(dialog, [&graph](CSignatureViewing& d) {
      QPushButton* button = Button(d, dokmora::kIdShowGraph);
      button->click();
      graph = d.GraphDialog();
      ASSERT_NE(graph, nullptr);
      EXPECT_TRUE(graph->isVisible());
      EXPECT_FALSE(button->isEnabled());
      EXPECT_EQ(graph->name, "Signature1");
      EXPECT_GT(graph->Chart()->RawData().GetCount(), 800);

      // Closed, it lets go of the button and of the dialog, and goes.
      graph->close();
      EXPECT_EQ(d.GraphDialog(), nullptr);
      EXPECT_TRUE(button->isEnabled());
      QTest::qWait(20);
      EXPECT_TRUE(graph.isNull());

      // A second click makes a new one, which stays open.
      button->click();
      graph = d.GraphDialog();
      ASSERT_NE(graph, nullptr);
      EXPECT_FALSE(button->isEnabled());
      Button(d, dokmora::kIdViewNext)->click();
    });
  }
  // The viewing dialog took its graph dialog with it.
  EXPECT_TRUE(graph.isNull());
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(SignatureViewing, ATimerMessageReplays) {
  GuiApp();
  testsupport::ScriptedPrompts prompts;
  CSignatureViewing dialog(prompts, nullptr, SampleSignData());
  dialog.OnInitDialog();
  EXPECT_FALSE(dialog.SignatureView()->IsDrawing());
  dialog.OnTimer();
  EXPECT_TRUE(dialog.SignatureView()->IsDrawing());
  dialog.OnOK();
  EXPECT_FALSE(dialog.SignatureView()->IsDrawing());
}

TEST(SignatureViewing, TheMainWindowShowsOneDialogAtATime) {
  DialogHarness h("viewing-main");
  ASSERT_TRUE(h.Init());
  h.Open(BioDocumentDir() / "standard.pdf");

  // Empty sign data are shown, not passed over.
  dokmora::CSignatureViewing* seen = nullptr;
  WhenModal<CSignatureViewing>([&](CSignatureViewing& d) {
    seen = &d;
    EXPECT_EQ(h.dlg().SignatureViewingDialog(), &d);
    EXPECT_TRUE(Label(d, dokmora::kIdNotDecrypted)->isVisible());
    EXPECT_EQ(d.documentPath, h.dlg().documentPath());
    Button(d, dokmora::kIdViewCancel)->click();
  });
  EXPECT_EQ(dokmora::ShowSignatureViewingForRecord({}, h.dlg(), {}, nullptr, "Signature9"),
            IDCANCEL);
  EXPECT_NE(seen, nullptr);
  EXPECT_EQ(h.dlg().SignatureViewingDialog(), nullptr);

  // The whole road without a stand-in viewer: the field's signature replays in the dialog.
  WhenModal<CSignatureViewing>([&](CSignatureViewing& d) {
    EXPECT_EQ(d.windowTitle(), "Signature viewing for Signature1");
    EXPECT_EQ(EditText(d, dokmora::kIdPadTypeText), "ondrevik Lorrin Pad");
    EXPECT_EQ(Label(d, dokmora::kIdHashVerdicts)->text(), "Document hash (hash 1): valid");
    QTest::qWait(CSignatureViewing::kAutoReplayDelayMs + 200);
    EXPECT_GT(d.SignatureView()->DrawnIndex(), 0);
    // The field is marked in the view while its signature is shown.
    EXPECT_TRUE(h.dlg().view()->highlightViewportRect().has_value());
    Button(d, dokmora::kIdViewNext)->click();
  });
  h.prompts.clear();
  h.dlg().OnShowSignatureData();
  EXPECT_TRUE(h.messages().empty());
  EXPECT_FALSE(h.dlg().view()->highlightViewportRect().has_value());
  EXPECT_EQ(h.dlg().SignatureViewingDialog(), nullptr);
}

}  // namespace
