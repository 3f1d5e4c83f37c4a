#include "platform/controls/qt_prompts.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "platform/winapi/string_table.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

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

// Where the next message box that opens stands (its frame), then closes it with Ok.
void placeWhenShown(QRect& where) {
  QTimer::singleShot(0, [&where] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        where = box->frameGeometry();
        box->button(QMessageBox::Ok)->click();
        return;
      }
    }
    placeWhenShown(where);
  });
}

// A box stands over the middle of its owner; told to leave an area there in sight, it stands
// beside that area on the screen; told nothing more, over the middle again.
TEST(QtPrompts, AMessageBoxLeavesTheAreaInSight) {
  app();
  QWidget owner;
  owner.setGeometry(60, 60, 640, 440);
  owner.show();
  QtPrompts prompts(&owner);
  const QPoint middle = owner.frameGeometry().center();
  const QRect area(middle - QPoint(80, 25), QSize(160, 50));
  const QRect screen = owner.screen()->availableGeometry();
  const std::string text = "A message long enough to make a box of some width.\n\nIt has lines.";

  QRect where;
  placeWhenShown(where);
  prompts.ShowMessage(text, "caption", MB_OK);
  EXPECT_TRUE(where.contains(middle)) << where.x() << "," << where.y();

  prompts.KeepInSight(Rect32{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  placeWhenShown(where);
  prompts.ShowMessage(text, "caption", MB_OK);
  EXPECT_FALSE(where.intersects(area)) << where.x() << "," << where.y();
  EXPECT_TRUE(screen.contains(where)) << where.x() << "," << where.y();

  prompts.KeepInSight(std::nullopt);
  placeWhenShown(where);
  prompts.ShowMessage(text, "caption", MB_OK);
  EXPECT_TRUE(where.contains(middle)) << where.x() << "," << where.y();
}

TEST(QtPrompts, FiltersBecomeCaseInsensitiveQtNameFilters) {
  EXPECT_EQ(QtPrompts::QtFilter({"tiff Dateien (*.tif;*.tiff)", "*.tif;*.tiff"}),
            "tiff Dateien (*.tif;*.tiff) (*.[tT][iI][fF] *.[tT][iI][fF][fF])");
  EXPECT_EQ(QtPrompts::QtFilter({"Alle Dateien (*.*)", "*.*"}), "Alle Dateien (*.*) (*)");
  // A trailing separator and the same pattern in two cases give one pattern.
  EXPECT_EQ(QtPrompts::QtFilter({"Key (.p12;)", "*.P12;*.p12;"}), "Key (.p12;) (*.[pP]12)");

  // The patterns match names in any case even for a matcher that minds case, as GTK's chooser
  // does (fnmatch without case folding), and match nothing else.
  const QString tiff = QtPrompts::CaseInsensitivePattern("*.tif");
  for (const char* name : {"scan.tif", "SCAN.TIF", "Scan.Tif"}) {
    EXPECT_EQ(fnmatch(tiff.toUtf8().constData(), name, 0), 0) << name;
  }
  for (const char* name : {"scan.tiff", "scan.pdf", "tif"}) {
    EXPECT_NE(fnmatch(tiff.toUtf8().constData(), name, 0), 0) << name;
  }
}

TEST(QtPrompts, TheOpenChooserShowsEachLabelOnceAndFilesInAnyCase) {
  app();
  testsupport::ScratchDir dir("chooser-case");
  for (const char* name : {"UP.PDF", "low.pdf", "Mixed.Pdf", "SCAN.TIF", "note.txt"}) {
    testsupport::WriteText(dir / name, "x");
  }
  FileDialogRequest request;
  request.filters = {{"pdf Dateien (*.pdf)", "*.pdf"},
                     {"tiff Dateien (*.tif;*.tiff)", "*.tif;*.tiff"},
                     {"Alle Dateien (*.*)", "*.*"}};
  request.initialDirectory = dir.path().string();

  QStringList labels, listed;
  bool seen = false;
  std::function<void()> inspect = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QListView*>("listView") : nullptr;
    if (!view || view->model()->rowCount(view->rootIndex()) == 0) {
      QTimer::singleShot(20, inspect);  // the folder is read in the background
      return;
    }
    seen = true;
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; types && i < types->count(); ++i) labels << types->itemText(i);
    for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
      listed << view->model()->index(i, 0, view->rootIndex()).data().toString();
    }
    dialog->reject();
  };
  QTimer::singleShot(0, inspect);
  QtPrompts prompts;
  EXPECT_EQ(prompts.ChooseOpenFile(request), std::nullopt);
  ASSERT_TRUE(seen);
  EXPECT_EQ(labels, QStringList({"pdf Dateien (*.pdf)", "tiff Dateien (*.tif;*.tiff)",
                                 "Alle Dateien (*.*)"}));
  listed.sort();
  EXPECT_EQ(listed, QStringList({"Mixed.Pdf", "UP.PDF", "low.pdf"}));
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
