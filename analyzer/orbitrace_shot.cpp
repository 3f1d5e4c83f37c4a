// Screenshots of Orbitrace for a person to look at, under a real X server (Xvfb):
//   orbitrace_shot OUTDIR FILE.sdb
// starts the analyser as the command line `orbitrace FILE.sdb` does (the file fills both
// sides), writes OUTDIR/orbitrace-loaded.png, presses "Compare" and writes
// OUTDIR/orbitrace-compare.png while the result box is up, presses "Visualize" and writes
// OUTDIR/orbitrace-dynamics.png with the writing-dynamics window, then closes everything.
// Exit status 1 when a screenshot could not be written.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <string_view>

#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "analyzer/shot_support.h"
#include "platform/controls/qt_prompts.h"
#include "platform/winapi/string_table.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::optional<QDir> shots = analyzer_shots::StartShots(argc, argv, "orbitrace_shot");
  if (!shots) return 2;
  const QDir& out = *shots;

  QtPrompts prompts;
  COrbitraceApp app;
  bool ok = true;
  app.InitInstance({QString::fromLocal8Bit(argv[2])}, prompts, [&](COrbitraceDlg& dlg) {
    prompts.setOwner(&dlg);
    if (!dlg.OnInitDialog()) {
      ok = false;
      return 0;
    }
    dlg.show();
    QTest::qWait(1500);
    ok &= analyzer_shots::GrabScreen(out.filePath(QStringLiteral("orbitrace-loaded.png")));

    analyzer_shots::MessageBoxShot shot(out.filePath(QStringLiteral("orbitrace-compare.png")), ok);
    dlg.findChild<QPushButton*>(QString::number(COrbitraceDlg::kCompare))->click();
    for (int waited = 0; waited < 30'000 && !(shot.Seen() && !QApplication::activeModalWidget());
         waited += 50) {
      QTest::qWait(50);
    }
    if (!shot.Seen()) {
      std::fprintf(stderr, "orbitrace_shot: no comparison result appeared\n");
      ok = false;
    }
    dlg.findChild<QPushButton*>(QString::number(COrbitraceDlg::kVisualize))->click();
    QTest::qWait(700);
    ok &= analyzer_shots::GrabScreen(out.filePath(QStringLiteral("orbitrace-dynamics.png")));
    dlg.OnCancel();
    return 0;
  });
  return ok ? 0 : 1;
}
