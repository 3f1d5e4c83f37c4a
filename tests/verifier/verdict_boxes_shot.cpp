// verdict_boxes_shot OUTDIR: pictures of the integrity check's verdict boxes, for a person to
// look at, on the current display (meant for a virtual X server), with the program's own
// prompts: each box beside its marked field. One picture of the whole screen per box,
// verdict-NAME-N.png:
//   declared-octal     names, reasons, places and times written with escapes, decoded
//   declared-utf16     UTF-16BE texts in literal strings
//   declared-lines     a name that holds line breaks, shown on one line
//   declared-long      a name of 5,000 characters, cut short
//   invalid-pdfsig     pdfsig's ECDSA P-384 signature whose digest does not match, with why
//   invalid-signature  a signature value that does not verify with the certificate's key
//   invisible          a signature on no page, then one on the page
//   invalid-ranges     byte ranges of another shape: "/ByteRange does not name exactly two
//                      ranges", the name whole on its line
//   two-pages          a signature across the foot of page 1, a comment added after signing:
//                      the view scrolls to make room below the mark, off the window's buttons
//   three-signatures   three signatures across the page, one below the other
// The fixtures are made as the tests make them. Exit status 0 when every picture was saved.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/qt_prompts.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/integrity_fixtures.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/shot_support.h"

namespace {

struct Case {
  const char* name;
  std::filesystem::path document;
  int boxes;  // the verdicts the document shows
};

// Saves the screen while each verdict box shows, then answers Yes (next field).
class BoxShooter {
 public:
  BoxShooter(QDir out, QString name) : out_(std::move(out)), name_(std::move(name)) {
    timer_.setInterval(50);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  int saved = 0;

 private:
  void Poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == handled_ || waiting_) return;
    waiting_ = true;
    QTimer::singleShot(400, [this, box] {
      const QString file = out_.filePath(QString("verdict-%1-%2.png").arg(name_).arg(++shown_));
      if (verifier_shots::GrabScreen(file)) ++saved;
      handled_ = box;
      waiting_ = false;
      if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
        yes->click();
      } else {
        box->accept();
      }
    });
  }

  QDir out_;
  QString name_;
  QTimer timer_;
  QPointer<QMessageBox> handled_;  // a box of the next field may stand where this one stood
  bool waiting_ = false;
  int shown_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (!verifier_shots::ArgumentsFit(argc, 1, 1, "usage: verdict_boxes_shot OUTDIR")) return 2;
  QApplication app(argc, argv);
  const QDir out = verifier_shots::StartShots(argv[1]);
  const std::vector<Case> cases = {
      {"declared-octal", verifiertest::DeclaredTextsDir() / "octal.pdf", 1},
      {"declared-utf16", verifiertest::DeclaredTextsDir() / "utf16-literal.pdf", 1},
      {"declared-lines", verifiertest::DeclaredTextsDir() / "lines-in-name.pdf", 1},
      {"declared-long", verifiertest::DeclaredTextsDir() / "long-name.pdf", 1},
      {"invalid-pdfsig", verifiertest::InvalidSignaturesDir() / "pdfsig-ecdsa-p384.pdf", 1},
      {"invalid-signature", verifiertest::InvalidSignaturesDir() / "cms-bad-signature.pdf", 1},
      {"invisible", verifiertest::RealToolDir() / "invisible-then-signed.pdf", 2},
      {"invalid-ranges", verifiertest::ChangedDir() / "three-ranges.pdf", 1},
      {"two-pages", verifiertest::Document("two-pages-annotated.pdf"), 1},
      {"three-signatures", verifiertest::Document("signed-three.pdf"), 3},
  };
  int expected = 0, saved = 0;
  for (const Case& c : cases) {
    expected += c.boxes;
    const QString profile = out.filePath(QString("verdict-%1.ini").arg(c.name));
    QFile::remove(profile);
    QtPrompts prompts;
    dokmora::CDokmoraDlg dialog(prompts, profile, QString::fromStdString(c.document.string()));
    prompts.setOwner(&dialog);
    if (!dialog.OnInitDialog() || dialog.ended()) return 1;
    dialog.setGeometry(20, 40, 900, 720);
    dialog.show();
    QApplication::processEvents();
    BoxShooter shooter(out, c.name);
    dialog.OnCheckIntegrity();
    saved += shooter.saved;
  }
  return saved == expected ? 0 : 1;
}
