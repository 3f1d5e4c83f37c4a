// Screenshots of the analyse window for a person to look at, under a real X server (Xvfb):
//   analyze_shot OUTDIR FILE1.sdb FILE2.sdb
// starts the analyser, drops the two files (side 1 and side 2), presses "Analyze", writes
// OUTDIR/analyze-open.png of the window as it opens, steps side 1 to a third of its points and
// side 2 to two thirds, and writes OUTDIR/analyze-mode-N.png for
// each render mode N (both sides in that mode), then OUTDIR/analyze-replay.png halfway through
// a replay of both sides at speed 3 (x 0.70), and OUTDIR/analyze-large.png with the window
// made larger. Exit status 1 when a screenshot could not be written.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cstdio>
#include <optional>

#include "analyzer/analyze/sign_data_image_static.h"
#include "analyzer/analyze/signature_analyze_dlg.h"
#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "analyzer/shot_support.h"
#include "platform/controls/qt_prompts.h"

namespace {

bool GrabWindow(const QWidget& window, const QString& file) {
  QTest::qWait(300);
  return analyzer_shots::GrabScreen(file, window.frameGeometry());
}

void ChooseMode(CSignatureAnalyzeDlg& dlg, int boxId, int mode) {
  auto* box = dlg.findChild<QComboBox*>(QString::number(boxId));
  box->setCurrentIndex(box->findData(mode));
  if (boxId == 1060) {
    dlg.OnCbnSelchangeMode1();
  } else {
    dlg.OnCbnSelchangeMode2();
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const std::optional<QDir> shots = analyzer_shots::StartShots(argc, argv, "analyze_shot", 2);
  if (!shots) return 2;
  const QDir& out = *shots;

  QtPrompts prompts;
  COrbitraceApp app;
  bool ok = true;
  app.InitInstance({}, prompts, [&](COrbitraceDlg& dlg) {
    prompts.setOwner(&dlg);
    if (!dlg.OnInitDialog()) {
      ok = false;
      return 0;
    }
    dlg.show();
    dlg.OnDropFiles({argv[2], argv[3]}, QPoint(-1, -1));
    QTest::qWait(500);
    dlg.findChild<QPushButton*>(QString::number(COrbitraceDlg::kAnalyze))->click();
    CSignatureAnalyzeDlg* analyze = dlg.AnalyzeDialog();
    if (!analyze) {
      std::fprintf(stderr, "analyze_shot: the analyse window did not open\n");
      ok = false;
      return 0;
    }
    QTest::qWait(500);
    ok &= GrabWindow(*analyze, out.filePath(QStringLiteral("analyze-open.png")));
    analyze->SelectPoint1(analyze->Image(1)->GetPointCount() / 3);
    analyze->SelectPoint2(analyze->Image(2)->GetPointCount() * 2 / 3);
    for (int mode = 0; mode < 6; ++mode) {
      ChooseMode(*analyze, 1060, mode);
      ChooseMode(*analyze, 1061, mode);
      ok &= GrabWindow(*analyze, out.filePath(QStringLiteral("analyze-mode-%1.png").arg(mode)));
    }

    // A replay of both sides at speed 3, stopped halfway by a clock that the shot controls.
    ChooseMode(*analyze, 1060, 4);
    ChooseMode(*analyze, 1061, 2);
    std::uint32_t now = 1000;
    analyze->SetTickSource([&now] { return now; });
    analyze->findChild<QSlider*>(QStringLiteral("1076"))->setValue(3);
    analyze->findChild<QPushButton*>(QStringLiteral("1068"))->click();
    const std::uint32_t half = analyze->Image(1)->GetTotalTime() / 2;
    now += half * 10 / 7;
    analyze->OnTimer(CSignatureAnalyzeDlg::kReplayTimer1);
    analyze->OnTimer(CSignatureAnalyzeDlg::kReplayTimer2);
    ok &= GrabWindow(*analyze, out.filePath(QStringLiteral("analyze-replay.png")));
    analyze->findChild<QPushButton*>(QStringLiteral("1068"))->click();

    analyze->resize(1200, 860);
    ok &= GrabWindow(*analyze, out.filePath(QStringLiteral("analyze-large.png")));
    analyze->hide();
    dlg.OnCancel();
    return 0;
  });
  return ok ? 0 : 1;
}
