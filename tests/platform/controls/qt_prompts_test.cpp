#include "platform/controls/qt_prompts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/winapi/string_table.h"
#include "tests/support/scripted_prompts.h"

namespace {

int argc = 1;
char arg0[] = "controls_tests";
char* argv[] = {arg0, nullptr};

QApplication& app() {
  static QApplication instance(argc, argv);
  return instance;
}

// Clicks `button` of the next message box that opens.
void clickWhenShown(QMessageBox::StandardButton button) {
  QTimer::singleShot(0, [button] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        box->button(button)->click();
        return;
      }
    }
    clickWhenShown(button);
  });
}

TEST(QtPrompts, MessageBoxReturnsTheClickedButtonsId) {
  app();
  QtPrompts prompts;
  struct Case {
    unsigned type;
    QMessageBox::StandardButton click;
    int expected;
  } cases[] = {
      {MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO},
      {MB_YESNO, QMessageBox::Yes, IDYES},
      {MB_OKCANCEL | MB_ICONWARNING, QMessageBox::Cancel, IDCANCEL},
      {MB_OK | MB_ICONINFORMATION, QMessageBox::Ok, IDOK},
  };
  for (const auto& c : cases) {
    clickWhenShown(c.click);
    EXPECT_EQ(prompts.ShowMessage("text", "caption", c.type), c.expected);
  }
}

TEST(QtPrompts, FiltersBecomeQtNameFilters) {
  EXPECT_EQ(QtPrompts::QtFilter({"tiff Dateien (*.tif;*.tiff)", "*.tif;*.tiff"}),
            "tiff Dateien (*.tif;*.tiff) (*.tif *.tiff)");
  EXPECT_EQ(QtPrompts::QtFilter({"Alle Dateien (*.*)", "*.*"}), "Alle Dateien (*.*) (*)");
}

TEST(ScriptedPrompts, RecordsAndAnswersInOrderWithDefaults) {
  ASSERT_TRUE(
      InstallStringTable("2000\tondrevik Dokmora\tondrevik Dokmora\n2041\tNo TIFF\tKein TIFF\n"));
  testsupport::ScriptedPrompts prompts;
  prompts.AnswerMessage(IDNO);
  EXPECT_EQ(ShowStringMessage(prompts, 2041, MB_YESNO), IDNO);
  EXPECT_EQ(ShowStringMessage(prompts, 2041, MB_YESNO | MB_DEFBUTTON2), IDNO);  // default button
  EXPECT_EQ(prompts.ChooseOpenFile({}), std::nullopt);                          // cancelled
  prompts.AnswerFile("/tmp/a.pdf");
  EXPECT_EQ(prompts.ChooseOpenFile({}), "/tmp/a.pdf");
  ASSERT_EQ(prompts.shown().size(), 4u);
  EXPECT_EQ(prompts.shown()[0].caption, "ondrevik Dokmora");
  EXPECT_EQ(prompts.messageTexts(), (std::vector<std::string>{"No TIFF", "No TIFF"}));
}

}  // namespace
