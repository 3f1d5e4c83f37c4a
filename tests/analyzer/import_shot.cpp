// Screenshots of an import that does not load, for a person to look at, under a real X server
// (Xvfb):
//   import_shot OUTDIR GOOD.sdb BAD.sdb
// starts the analyser with GOOD.sdb in both sides and opens the analyse window, then drops
// BAD.sdb onto side 2's view. It writes OUTDIR/import-failed-message.png while the message box
// that says why is up, OUTDIR/import-failed-main.png with the main dialog afterwards, and
// OUTDIR/import-failed-analyze.png with the analyse window after "Analyze" was pressed again.
// Exit status 1 when a screenshot could not be written or no message box appeared.

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "analyzer/analyze/signature_analyze_dlg.h"
#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "analyzer/shot_support.h"
#include "platform/controls/qt_prompts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::optional<QDir> shots = analyzer_shots::StartShots(argc, argv, "import_shot", 2);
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
    QTest::qWait(500);
    auto* analyze = dlg.findChild<QPushButton*>(QString::number(COrbitraceDlg::kAnalyze));
    analyze->click();
    QTest::qWait(300);
    dlg.activateWindow();
    dlg.raise();
    QTest::qWait(300);

    analyzer_shots::MessageBoxShot shot(out.filePath(QStringLiteral("import-failed-message.png")),
                                        ok);
    const QWidget* view2 = dlg.findChild<QWidget*>(QString::number(COrbitraceDlg::kView2Static));
    dlg.OnDropFiles({argv[3]}, view2->geometry().center());
    if (!shot.Seen()) {
      std::fprintf(stderr, "import_shot: no message box appeared\n");
      ok = false;
    }
    QTest::qWait(500);
    ok &= analyzer_shots::GrabScreen(out.filePath(QStringLiteral("import-failed-main.png")),
                                     dlg.frameGeometry());
    analyze->click();
    QTest::qWait(700);
    if (CSignatureAnalyzeDlg* window = dlg.AnalyzeDialog()) {
      ok &= analyzer_shots::GrabScreen(out.filePath(QStringLiteral("import-failed-analyze.png")),
                                       window->frameGeometry());
    }
    dlg.OnCancel();
    return 0;
  });
  return ok ? 0 : 1;
}
