// The main window itself: Esc, the Exit button, the layout when the window changes size, and
// the profile written back when it goes.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "platform/controls/document_view.h"
#include "platform/winapi/string_table.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"

namespace {

using namespace verifiertest;

TEST(MainWindow, EscDoesNotCloseItButExitDoes) {
  DialogHarness h("window-esc");
  ASSERT_TRUE(h.Init());
  h.dlg().activateWindow();
  QTest::keyClick(&h.dlg(), Qt::Key_Escape);
  QTest::keyClick(h.dlg().view(), Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(h.dlg().isVisible());
  EXPECT_EQ(h.dlg().result(), 0);
  h.dlg().findChild<QPushButton*>(dokmora::kIdExit)->click();
  EXPECT_FALSE(h.dlg().isVisible());
  EXPECT_EQ(h.dlg().result(), QDialog::Rejected);
}

TEST(MainWindow, CannotBeMadeSmallerThan720By400) {
  DialogHarness h("window-min");
  ASSERT_TRUE(h.Init());
  h.dlg().resize(300, 200);
  EXPECT_EQ(h.dlg().size(), QSize(720, 400));
}

TEST(MainWindow, TheViewFillsTheAreaBelowTheButtonsAndTheRightButtonsFollowTheWidth) {
  DialogHarness h("window-layout");
  ASSERT_TRUE(h.Init());
  auto* about = h.dlg().findChild<QPushButton*>(dokmora::kIdAbout);
  auto* exit = h.dlg().findChild<QPushButton*>(dokmora::kIdExit);
  auto* open = h.dlg().findChild<QPushButton*>(dokmora::kIdOpenDocument);
  for (int width : {1000, 1400, 800}) {
    h.dlg().resize(width, 700);
    QApplication::processEvents();
    const QRect view = h.dlg().view()->geometry();
    EXPECT_EQ(view.left(), 0);
    EXPECT_EQ(view.width(), width);
    int lowest = 0;
    for (const auto* button : h.dlg().findChildren<QPushButton*>()) {
      lowest = std::max(lowest, button->geometry().bottom());
    }
    EXPECT_EQ(view.top(), lowest + 2);
    EXPECT_EQ(view.bottom(), 699);
    // Size and top kept; the right edge in proportion to the width.
    EXPECT_EQ(about->size(), exit->size());
    EXPECT_EQ(about->geometry().right(), exit->geometry().right());
    EXPECT_GT(about->geometry().left(), open->geometry().right());
    EXPECT_NEAR(about->geometry().right() + 1, width * 0.99, width * 0.02);
  }
}

TEST(MainWindow, TheProfileIsWrittenBackWithoutThePassword) {
  DialogHarness h(
      "window-profile",
      {{"Keyfile", "/keys/anna.p12"}, {"Certificate", "Anna"}, {"LastPDF", "/d/x.pdf"}});
  ASSERT_TRUE(h.Init());
  EXPECT_EQ(h.dlg().keyFilePath(), "/keys/anna.p12");
  EXPECT_EQ(h.dlg().certificateSubject(), "Anna");
  EXPECT_EQ(h.dlg().documentPath(), "/d/x.pdf");
  const auto document = Document("sealed.tif");
  h.Open(document);
  h.Destroy();
  EXPECT_EQ(h.ProfileValue("Keyfile"), "/keys/anna.p12");
  EXPECT_EQ(h.ProfileValue("Certificate"), "Anna");
  EXPECT_EQ(h.ProfileValue("LastPDF").toStdString(), document.string());
  const std::string text = h.ProfileText();
  EXPECT_NE(text.find("[Settings]"), std::string::npos);
  EXPECT_EQ(text.find("assword"), std::string::npos);
}

TEST(MainWindow, GermanTexts) {
  struct German {
    German() { SetLanguage(Language::German); }
    ~German() { SetLanguage(Language::English); }
  } german;
  DialogHarness h("window-german");
  ASSERT_TRUE(h.Init());
  EXPECT_EQ(h.dlg().windowTitle(), " \nondrevik Dokmora");
  EXPECT_EQ(h.dlg().findChild<QPushButton*>(dokmora::kIdOpenDocument)->toolTip(),
            "PDF/TIFF Dokument Laden...");
  EXPECT_EQ(h.dlg().findChild<QPushButton*>(dokmora::kIdExit)->text(), "Beenden");
  h.dlg().OnCheckIntegrity();
  EXPECT_EQ(h.messages(), std::vector<std::string>{"Es wurde bisher kein Dokument geladen!"});
}

}  // namespace
