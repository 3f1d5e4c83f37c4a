// marks_shot OUTDIR: pictures of the main window while the signatures of a TIFF document whose
// rectangles reach the int32 extremes are shown (tests/fixtures/make_hostile_sources.py), one
// per signature, for a person to look at: dokmora-mark-NAME.png, NAME the rectangle's case
// (far-off, beyond, covers, swapped, inverted, normal). A mark off its page shows no mark; one
// covering far more than the page tints the page and no more. Exit status 0 when all pictures
// were saved.

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <sstream>

#include "platform/controls/qt_prompts.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/source_fixtures.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/shot_support.h"
#include "verifier/signature_viewing.h"

namespace {

// Saves the main window as each signature comes up, then goes on with the next.
class ShootingViewer final : public dokmora::ISignatureViewer {
 public:
  ShootingViewer(dokmora::CDokmoraDlg& dialog, QDir out) : dialog_(dialog), out_(std::move(out)) {}
  int ShowSignature(const dokmora::SignatureViewRequest&) override {
    std::istringstream fact(verifiertest::HostileValue("extreme-tiff." + std::to_string(shown_++)));
    std::string name;
    fact >> name;
    QApplication::processEvents();
    const QString file = out_.filePath(QString::fromStdString("dokmora-mark-" + name + ".png"));
    if (verifier_shots::SavePicture(dialog_.grab(), file)) ++saved;
    return IDOK;
  }
  int saved = 0;

 private:
  dokmora::CDokmoraDlg& dialog_;
  QDir out_;
  int shown_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (!verifier_shots::ArgumentsFit(argc, 1, 1, "usage: marks_shot OUTDIR")) return 2;
  QApplication app(argc, argv);
  const QDir out = verifier_shots::StartShots(argv[1]);
  const QString profile = out.filePath("marks-profile.ini");
  QFile::remove(profile);
  QtPrompts prompts;
  dokmora::CDokmoraDlg dialog(
      prompts, profile,
      QString::fromStdString(verifiertest::HostileFile("extreme-rects.tif").string()));
  prompts.setOwner(&dialog);
  if (!dialog.OnInitDialog() || dialog.ended()) return 1;
  dialog.setGeometry(20, 40, 760, 600);
  dialog.show();
  ShootingViewer viewer(dialog, out);
  dialog.SetSignatureViewer(&viewer);
  dialog.OnShowSignatureData();
  dialog.SetSignatureViewer(nullptr);
  return viewer.saved == verifiertest::HostileNumber("extreme-tiff.count") ? 0 : 1;
}
