// Screenshots of the content-signing check for a person to look at, under a real X server
// (Xvfb):
//   content_signing_shot OUTDIR DOCUMENT [PADMAKERS]
// opens DOCUMENT in Dokmora (a scratch profile in OUTDIR; PADMAKERS, when given, is the folder of
// trusted pad-maker certificates), runs the integrity check and writes the screen with each
// result dialog as OUTDIR/content-signing-N.png (N from 1), and the main window's document view
// with the field's marks as OUTDIR/content-signing-N-view.png, pressing "Next" after each. Exit
// status 1 when no result dialog came or a picture could not be written.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include "platform/controls/document_view.h"
#include "platform/controls/qt_prompts.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/shot_support.h"
#include "verifier/verify_contant_signing_dlg.h"

int main(int argc, char** argv) {
  if (!verifier_shots::ArgumentsFit(argc, 2, 3,
                                    "usage: content_signing_shot OUTDIR DOCUMENT [PADMAKERS]")) {
    return 2;
  }
  QApplication app(argc, argv);
  const QDir out = verifier_shots::StartShots(argv[1]);
  const QString profile = out.filePath("profile.ini");
  if (argc == 4) {
    QSettings settings(profile, QSettings::IniFormat);
    settings.setValue("Settings/PadMakerCertificates", QString::fromLocal8Bit(argv[3]));
  }

  QtPrompts prompts;
  dokmora::CDokmoraDlg dialog(prompts, profile, QString::fromLocal8Bit(argv[2]));
  prompts.setOwner(&dialog);
  if (!dialog.OnInitDialog() || dialog.ended()) return 1;
  dialog.resize(1000, 760);
  dialog.show();

  int saved = 0;
  bool failed = false;
  QTimer watch;
  watch.setInterval(50);
  QPointer<QWidget> seen;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* result =
        qobject_cast<dokmora::CVerifyContantSigningDlg*>(QApplication::activeModalWidget());
    if (result == nullptr || result == seen) return;
    seen = result;
    QTimer::singleShot(600, [&, result] {
      // The screen, and the main window's document view with the field's marks, which the
      // result dialog covers on the screen.
      const QString view = out.filePath(QString("content-signing-%1-view.png").arg(saved + 1));
      if (verifier_shots::GrabScreen(
              out.filePath(QString("content-signing-%1.png").arg(saved + 1))) &&
          dialog.view()->grab().save(view)) {
        ++saved;
      } else {
        failed = true;
      }
      result->findChild<QPushButton*>(dokmora::kIdCrcNext)->click();
    });
  });
  watch.start();
  QTimer::singleShot(1000, [&] {
    dialog.OnCheckIntegrity();
    QApplication::quit();
  });
  app.exec();
  return saved > 0 && !failed ? 0 : 1;
}
