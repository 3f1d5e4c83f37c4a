#include "platform/controls/qt_prompts.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <functional>

#include "platform/controls/names_kept_whole.h"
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

// ---- PDF names in a box's text -------------------------------------------------------------

const QString kJoiner(QChar(controls::kWordJoiner));

// The line of each character of `text` wrapped at word boundaries `width` pixels wide in
// `font`.
std::vector<int> LinesOf(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
  }
  layout.endLayout();
  std::vector<int> lines;
  for (int i = 0; i < text.size(); ++i) lines.push_back(layout.lineForTextPosition(i).lineNumber());
  return lines;
}

// Whether the characters from `from` to `to` of `text` stand on one line.
bool OnOneLine(const QString& text, const QFont& font, int width, qsizetype from, qsizetype to) {
  const std::vector<int> lines = LinesOf(text, font, width);
  return lines[static_cast<std::size_t>(from)] == lines[static_cast<std::size_t>(to)];
}

TEST(NamesKeptWhole, AJoinerFollowsTheSlashOfEachName) {
  const struct {
    const char* text;
    QString shown;
  } cases[] = {
      {"/ByteRange does not name", "/" + kJoiner + "ByteRange does not name"},
      {"actions (/AA) with which", "actions (/" + kJoiner + "AA) with which"},
      {"(/DA, /Q, /Ff, /NeedAppearances)", "(/" + kJoiner + "DA, /" + kJoiner + "Q, /" + kJoiner +
                                               "Ff, /" + kJoiner + "NeedAppearances)"},
      {"a /Prev of 0", "a /" + kJoiner + "Prev of 0"},
      // A slash between words or numbers, at the end, or before a blank: no name.
      {"and/or 1/2 a / b end /", "and/or 1/2 a / b end /"},
      // A path: only its first slash is joined, which keeps nothing else from breaking.
      {"saved to /tmp/out.pdf", "saved to /" + kJoiner + "tmp/out.pdf"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const QString shown = controls::NamesKeptWhole(text);
    EXPECT_EQ(shown, c.shown);
    // Joined once, the text stays as it is; without the joiners it is the stored text again.
    EXPECT_EQ(controls::NamesKeptWhole(shown), shown);
    EXPECT_EQ(controls::WithoutJoiners(shown), text);
  }
}

// Qt breaks a line after a slash, as Unicode's line breaking allows: at some widths
// "/ByteRange" would stand as "/" at the end of one line and "ByteRange" on the next. Shown with
// the joiner it stands whole at every width.
TEST(NamesKeptWhole, ANameStaysOnOneLineAtEveryWidth) {
  app();
  const QString text =
      "The signed byte ranges do not have the form of a signature: /ByteRange does not name "
      "exactly two ranges.";
  const QString shown = controls::NamesKeptWhole(text);
  const qsizetype slash = text.indexOf(u'/'), shownSlash = shown.indexOf(u'/');
  const qsizetype length = QString("ByteRange").size();
  int brokenPlain = 0;
  for (int width = 40; width <= 900; ++width) {
    if (!OnOneLine(text, app().font(), width, slash, slash + length)) ++brokenPlain;
    EXPECT_TRUE(OnOneLine(shown, app().font(), width, shownSlash, shownSlash + 1 + length))
        << width;
  }
  EXPECT_GT(brokenPlain, 0) << "the plain text never broke the name: the test shows nothing";
}

// The program's message boxes show their text so: the label holds the name joined, and at the
// width the box gives it, "/ByteRange" stands on one line; the caller's text is unchanged.
TEST(NamesKeptWhole, AMessageBoxShowsTheNameWhole) {
  app();
  QWidget owner;
  owner.setGeometry(60, 60, 640, 440);
  owner.show();
  QtPrompts prompts(&owner);
  const std::string text =
      "--- I N V A L I D ----\n\nThe signed byte ranges do not have the form of a signature: "
      "/ByteRange does not name exactly two ranges.\nA signature made over other bytes may have "
      "been put in here (signature wrapping). /ByteRange /ByteRange /ByteRange /ByteRange "
      "/ByteRange /ByteRange /ByteRange /ByteRange /ByteRange /ByteRange /ByteRange.";
  QString shown;
  QFont font;
  int width = 0;
  std::function<void()> read = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
          shown = label->text();
          font = label->font();
          width = label->contentsRect().width();
        }
        box->button(QMessageBox::Ok)->click();
        return;
      }
    }
    QTimer::singleShot(0, read);
  };
  QTimer::singleShot(0, read);
  prompts.ShowMessage(text, "caption", MB_OK);
  ASSERT_GT(width, 0);
  EXPECT_EQ(controls::WithoutJoiners(shown).toStdString(), text);
  int names = 0;
  for (const QString& paragraph : shown.split(u'\n')) {
    for (qsizetype at = paragraph.indexOf("/" + kJoiner + "ByteRange"); at >= 0;
         at = paragraph.indexOf("/" + kJoiner + "ByteRange", at + 1)) {
      ++names;
      EXPECT_TRUE(OnOneLine(paragraph, font, width, at, at + 10)) << width;
    }
  }
  EXPECT_EQ(names, 12);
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
