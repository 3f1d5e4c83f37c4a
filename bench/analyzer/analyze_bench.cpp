// The analyse window's drawing, measured as a person meets it. The window lies over a 1040 × 640
// main dialog as it opens, so each image is 708 × 276.
//
// A 5,000-point signature (a pen-up point every 400) on both sides, against the replay timer's
// period of 10 ms: BM_ReplayTick_mode<N>: one period of "Replay both" in mode N, as the two timers
// run it: each side's replay clock advances (real time), its image gets its new replay limit,
// draws and repaints. The replay runs through the last quarter of the signature; when it ends it
// is set back there, outside the measurement. BM_EmptyTick: the same period in a mode that draws
// only the cross-hair, in the same run (the baseline of the ticks). BM_Redraw_mode<N>: a step
// from one stroke to another, for comparison.
//
// The largest signature a blob's header can count: 130,000 points in 65,000 strokes, opened
// through the main dialog's "Analyze..." command from its blob (parse, load, both sides drawn),
// against a 16.7 ms frame (the counter ratio_to_frame is each one's time over a frame):
// BM_AnalyzeOpenLargest/<N>: the command with both sides in mode N, up to the window's first full
// paint. BM_AnalyzeStepLargest/<N>: one step of side 1's scroll bar into the neighbouring stroke,
// repainted. BM_AnalyzeModeChangeLargest/<N>: side 1's mode box changed to mode N from another,
// repainted. BM_ReplayTickLargest/<N>: one period of "Replay both" (ratio_to_period: over the
// 10 ms period). BM_AnalyzeStepLong/<N>: a step between two strokes of a 65,000-point signature
// in 325 strokes.
//
// The first step into another stroke after the window opens, or after a mode change, is the one
// that indexes the drawing's tiles: BM_FirstStepAfterOpenLargest/<N> (the command run again
// before each step, outside the measurement) and BM_FirstStepAfterModeChangeLargest/<N> (the
// mode box changed away and back before each step), each a page step of side 1's scroll bar from
// point 0, repainted. Their baseline in the same run, BM_PageStepLargest/<N>, is the same page
// step with the index already built (back and forth between points 0 and 10).
// The summary prints the ratios per mode and the worst.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "analyzer/analyze/analyze_command.h"
#include "analyzer/analyze/sign_data_image_static.h"
#include "analyzer/analyze/signature_analyze_dlg.h"
#include "bench/glview/ratio_reporter.h"
#include "bench/sign_data_blob.h"
#include "glview/core/view_owner.h"
#include "signdata/raw_data_owner.h"

namespace {

constexpr int kPoints = 5'000;
constexpr int kNoDrawingMode = 6;
constexpr double kFrameSeconds = 1.0 / 60.0;  // 16.7 ms
constexpr double kFrameMs = kFrameSeconds * 1000.0;

// The largest signature: every stroke a pen-up point and one pen-down point.
constexpr int kLargestPoints = 130'000;
constexpr int kLargestStrokeLength = 2;
// A long real one: 65,000 points in 325 strokes.
constexpr int kLongPoints = 65'000;
constexpr int kLongStrokeLength = 200;

class BenchOwner : public IGLViewOwner, public IRawDataOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override {
    return side == 2 ? max2_ : side == 1 ? max1_ : 0;
  }
  void SetSideMaxPressure(int side, std::int32_t value) override {
    (side == 2 ? max2_ : max1_) = value;
  }
  std::int32_t* GetFullScalingFlag() override { return &fullScaling_; }
  float* GetCommonScale() override { return &commonScale_; }

 private:
  std::int32_t max1_ = 1023;
  std::int32_t max2_ = 1023;
  std::int32_t fullScaling_ = 1;
  float commonScale_ = 0.0f;
};

// A handwriting-like trace of `count` points, 4 ms apart (250 Hz), 40 loops drifting right, a
// pen-up point every `strokeLength`.
std::vector<_tagSIGPOINTDATA> Trace(int count, int strokeLength) {
  std::vector<_tagSIGPOINTDATA> points;
  points.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / count;
    const double phase = 2.0 * std::numbers::pi * 40.0 * t;
    const int x = static_cast<int>(std::lround(6000.0 * t + 120.0 * std::cos(phase) + 100.0));
    const int y = static_cast<int>(std::lround(900.0 + 400.0 * std::sin(phase)));
    const int pressure = i % strokeLength == 0
                             ? 0
                             : static_cast<int>(std::lround(520.0 + 380.0 * std::sin(phase / 7)));
    points.push_back({x, y, pressure, static_cast<std::uint32_t>(4 * i)});
  }
  return points;
}

// The analyse window over a main dialog, with its render modes and a clock the benchmark sets.
struct Window {
  BenchOwner owner;
  int mode1 = 4;
  int mode2 = 4;
  QWidget mainDialog;
  std::unique_ptr<CSignatureAnalyzeDlg> dialog;
  std::uint32_t now = 1000;
  std::vector<std::uint8_t> blob;

  Window() { mainDialog.setGeometry(0, 0, 1040, 640); }

  // The main dialog's command on `blob` for both sides, then the window's paint.
  void Open() {
    AnalyzeCommandInput input;
    input.renderMode1 = &mode1;
    input.renderMode2 = &mode2;
    input.blob1 = blob;
    input.blob2 = blob;
    RunAnalyzeCommand(dialog, &mainDialog, owner, owner, input);
    dialog->SetTickSource([this] { return now; });
    QApplication::processEvents();
  }
};

Window* g_small = nullptr;
Window* g_largest = nullptr;
Window* g_long = nullptr;

void SetFrameCounter(benchmark::State& state) {
  state.counters["ratio_to_frame"] = benchmark::Counter(
      kFrameSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- Replay ticks -----------------------------------------------------------------------------

// Both replay timers fire, as they do in each period of "Replay both".
void TickBoth(CSignatureAnalyzeDlg& dlg) {
  dlg.OnTimer(CSignatureAnalyzeDlg::kReplayTimer1);
  dlg.OnTimer(CSignatureAnalyzeDlg::kReplayTimer2);
}

// Starts a replay of both sides in `mode` and moves both to three quarters of their time (both
// sides hold the same signature).
void StartReplay(Window& w, int mode) {
  w.mode1 = mode;
  w.mode2 = mode;
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  dlg.OnSpeedChanging(0);
  dlg.OnBnClickedReplayBoth();
  w.now += dlg.Image(1)->GetTotalTime() * 3 / 4;
  TickBoth(dlg);
}

// Stops whatever still replays: "Replay both" stops both when either still runs.
void StopReplay(Window& w) {
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  if (dlg.IsReplayTimerActive(1) || dlg.IsReplayTimerActive(2)) dlg.OnBnClickedReplayBoth();
}

void Tick(benchmark::State& state, Window& w, int mode) {
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  StartReplay(w, mode);
  for (auto _ : state) {
    w.now += kReplayTimerMs;
    TickBoth(dlg);
    if (!dlg.IsReplayTimerActive(1) || !dlg.IsReplayTimerActive(2)) {
      state.PauseTiming();
      StopReplay(w);
      StartReplay(w, mode);
      state.ResumeTiming();
    }
  }
  StopReplay(w);
  state.counters["ratio_to_period"] =
      benchmark::Counter(kReplayTimerMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

void Redraw(benchmark::State& state, int mode) {
  g_small->mode1 = mode;
  CSignatureAnalyzeDlg& dlg = *g_small->dialog;
  // Two points in different strokes, so every step changes the highlighted stroke.
  int point = kPoints / 2;
  for (auto _ : state) {
    dlg.SelectPoint1(point);
    point = point == kPoints / 2 ? kPoints / 2 + 450 : kPoints / 2;
  }
}

// ---- The largest signature ----------------------------------------------------------------------

// Closes the window and sets both sides to `mode` for the next open.
void CloseForMode(Window& w, int mode) {
  w.dialog->hide();
  QApplication::processEvents();
  w.mode1 = mode;
  w.mode2 = mode;
}

void OpenLargest(benchmark::State& state, int mode) {
  Window& w = *g_largest;
  for (auto _ : state) {
    state.PauseTiming();
    CloseForMode(w, mode);
    state.ResumeTiming();
    w.Open();
  }
  SetFrameCounter(state);
}

// Steps side 1 back and forth across a stroke boundary with its scroll bar, so every step
// highlights another stroke; `strokeLength` places the boundary.
void Step(benchmark::State& state, Window& w, int mode, int strokeLength) {
  w.mode1 = mode;
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  dlg.Image(1)->Redraw();
  const int count = dlg.Image(1)->GetPointCount();
  // The last point of a stroke in the middle; one step right starts the next stroke.
  const int last = (count / 2 / strokeLength) * strokeLength + strokeLength - 1;
  auto* bar = dlg.findChild<QScrollBar*>("1031");
  dlg.OnHScroll(SB_THUMBPOSITION, last, bar);
  bool right = true;
  for (auto _ : state) {
    bar->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                             : QAbstractSlider::SliderSingleStepSub);
    QApplication::processEvents();
    right = !right;
  }
  SetFrameCounter(state);
}

// A page step of side 1's scroll bar (ten points) and the repaint it asks for.
void PageStep(QScrollBar& bar, bool right) {
  bar.triggerAction(right ? QAbstractSlider::SliderPageStepAdd
                          : QAbstractSlider::SliderPageStepSub);
  QApplication::processEvents();
}

// The baseline of the first steps: page steps between points 0 and 10 of the largest signature
// in `mode` (every one into another stroke), with the tile index built by the first of them.
void SteadyPageStep(benchmark::State& state, int mode) {
  Window& w = *g_largest;
  w.mode1 = mode;
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  auto* bar = dlg.findChild<QScrollBar*>("1031");
  dlg.OnHScroll(SB_LEFT, 0, bar);
  dlg.Image(1)->Redraw();
  PageStep(*bar, true);  // builds the index
  bool right = false;
  for (auto _ : state) {
    PageStep(*bar, right);
    right = !right;
  }
  dlg.OnHScroll(SB_LEFT, 0, bar);
  SetFrameCounter(state);
}

// The first page step from point 0 after the window opened in `mode`.
void FirstStepAfterOpen(benchmark::State& state, int mode) {
  Window& w = *g_largest;
  for (auto _ : state) {
    state.PauseTiming();
    CloseForMode(w, mode);
    w.Open();  // selects point 0 on both sides
    auto* bar = w.dialog->findChild<QScrollBar*>("1031");
    state.ResumeTiming();
    PageStep(*bar, true);
  }
  SetFrameCounter(state);
}

// Chooses `mode` in side 1's mode box `box`, as the user does, and lets the window repaint.
void ChooseMode1(CSignatureAnalyzeDlg& dlg, QComboBox& box, int mode) {
  box.setCurrentIndex(box.findData(mode));
  dlg.OnCbnSelchangeMode1();
  QApplication::processEvents();
}

// The first page step from point 0 after side 1's mode box was changed to `mode` from another.
void FirstStepAfterModeChange(benchmark::State& state, int mode) {
  Window& w = *g_largest;
  CSignatureAnalyzeDlg& dlg = *w.dialog;
  auto* box = dlg.findChild<QComboBox*>("1060");
  auto* bar = dlg.findChild<QScrollBar*>("1031");
  const int other = (mode + 1) % kRenderModeCount;
  for (auto _ : state) {
    state.PauseTiming();
    dlg.OnHScroll(SB_LEFT, 0, bar);
    ChooseMode1(dlg, *box, other);
    ChooseMode1(dlg, *box, mode);
    state.ResumeTiming();
    PageStep(*bar, true);
  }
  dlg.OnHScroll(SB_LEFT, 0, bar);
  SetFrameCounter(state);
}

void ModeChange(benchmark::State& state, int mode) {
  CSignatureAnalyzeDlg& dlg = *g_largest->dialog;
  auto* box = dlg.findChild<QComboBox*>("1060");
  const int other = (mode + 1) % kRenderModeCount;
  for (auto _ : state) {
    state.PauseTiming();
    ChooseMode1(dlg, *box, other);
    state.ResumeTiming();
    ChooseMode1(dlg, *box, mode);
  }
  SetFrameCounter(state);
}

// The offscreen platform says on every open that it cannot raise a window; nothing else is
// dropped.
QtMessageHandler g_standardMessages = nullptr;

void QuietRaise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QStringLiteral("does not support raise"))) return;
  if (g_standardMessages) g_standardMessages(type, context, message);
}

double TimeOf(const RatioReporter& reporter, const std::string& name) {
  const auto it = reporter.times.find(name);
  return it == reporter.times.end() ? -1.0 : it->second;
}

void Register(const std::string& name, std::function<void(benchmark::State&)> run) {
  benchmark::RegisterBenchmark(name.c_str(), std::move(run))
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  g_standardMessages = qInstallMessageHandler(QuietRaise);

  // The 5,000-point signature, handed to the window directly.
  Window small;
  g_small = &small;
  small.dialog = std::make_unique<CSignatureAnalyzeDlg>(&small.mode1, &small.mode2, &small.owner,
                                                        &small.mainDialog);
  small.dialog->SetTickSource([&small] { return small.now; });
  small.dialog->OnInitDialog();
  const std::vector<_tagSIGPOINTDATA> points = Trace(kPoints, 400);
  small.dialog->SetSignature1(points.data(), points.size());
  small.dialog->SetSignature2(points.data(), points.size());
  small.dialog->ResetSelection();
  small.dialog->SelectPoint1(kPoints / 2);
  small.dialog->show();
  QApplication::processEvents();
  const QSize imageSize = small.dialog->Image(1)->FrontImage().size();

  // The large ones, opened from their blobs as the main dialog opens them.
  Window largest;
  g_largest = &largest;
  largest.blob = BlobOf(Trace(kLargestPoints, kLargestStrokeLength));
  Window longOne;
  g_long = &longOne;
  longOne.blob = BlobOf(Trace(kLongPoints, kLongStrokeLength));
  if (largest.blob.empty() || longOne.blob.empty()) {
    std::fprintf(stderr, "analyze_bench: the large signatures do not fit a blob\n");
    return 1;
  }
  largest.Open();
  longOne.Open();
  std::printf(
      "image %d x %d; %d points; largest %d points in %d strokes; long %d points in %d "
      "strokes\n",
      imageSize.width(), imageSize.height(), kPoints, largest.dialog->Image(1)->GetPointCount(),
      largest.dialog->Image(1)->GetSegmentCount(), longOne.dialog->Image(1)->GetPointCount(),
      longOne.dialog->Image(1)->GetSegmentCount());
  longOne.dialog->hide();

  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    Register("BM_ReplayTick_mode" + std::to_string(mode),
             [mode](benchmark::State& state) { Tick(state, *g_small, mode); });
  }
  Register("BM_EmptyTick", [](benchmark::State& state) { Tick(state, *g_small, kNoDrawingMode); });
  Register("BM_EmptyTickLargest",
           [](benchmark::State& state) { Tick(state, *g_largest, kNoDrawingMode); });
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    Register("BM_Redraw_mode" + std::to_string(mode),
             [mode](benchmark::State& state) { Redraw(state, mode); });
  }
  const std::string suffix[kRenderModeCount] = {"/0", "/1", "/2", "/3", "/4", "/5"};
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    Register("BM_AnalyzeOpenLargest" + suffix[mode],
             [mode](benchmark::State& state) { OpenLargest(state, mode); });
    Register("BM_AnalyzeStepLargest" + suffix[mode], [mode](benchmark::State& state) {
      Step(state, *g_largest, mode, kLargestStrokeLength);
    });
    Register("BM_AnalyzeModeChangeLargest" + suffix[mode],
             [mode](benchmark::State& state) { ModeChange(state, mode); });
    Register("BM_ReplayTickLargest" + suffix[mode],
             [mode](benchmark::State& state) { Tick(state, *g_largest, mode); });
    Register("BM_PageStepLargest" + suffix[mode],
             [mode](benchmark::State& state) { SteadyPageStep(state, mode); });
    Register("BM_FirstStepAfterOpenLargest" + suffix[mode],
             [mode](benchmark::State& state) { FirstStepAfterOpen(state, mode); });
    Register("BM_FirstStepAfterModeChangeLargest" + suffix[mode],
             [mode](benchmark::State& state) { FirstStepAfterModeChange(state, mode); });
  }
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    Register("BM_AnalyzeStepLong" + suffix[mode], [mode](benchmark::State& state) {
      g_largest->dialog->hide();
      g_long->dialog->show();
      QApplication::processEvents();
      Step(state, *g_long, mode, kLongStrokeLength);
      g_long->dialog->hide();
      g_largest->dialog->show();
    });
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double periodMs = kReplayTimerMs;
  const double empty = TimeOf(reporter, "BM_EmptyTick");
  std::printf("\n5,000 points on both sides, against the %g ms replay period:\n", periodMs);
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    const double tick = TimeOf(reporter, "BM_ReplayTick_mode" + std::to_string(mode));
    const double redraw = TimeOf(reporter, "BM_Redraw_mode" + std::to_string(mode));
    if (tick < 0) continue;
    std::printf("  mode %d: tick of both %.3f ms = %.3f of the period (%.1fx an empty tick)", mode,
                tick, tick / periodMs, empty > 0 ? tick / empty : 0.0);
    if (redraw >= 0) std::printf("; step %.2f ms = %.2f of the period", redraw, redraw / periodMs);
    std::printf("\n");
  }

  std::printf(
      "\n%d points in %d strokes, as ratios to a %.1f ms frame (tick: to the %g ms "
      "period); goals: open <= 6, step <= 0.5, mode change <= 6, tick < 1:\n",
      kLargestPoints, kLargestPoints / kLargestStrokeLength, kFrameMs, periodMs);
  double worst[4] = {-1, -1, -1, -1};
  const char* names[4] = {"BM_AnalyzeOpenLargest", "BM_AnalyzeStepLargest",
                          "BM_AnalyzeModeChangeLargest", "BM_ReplayTickLargest"};
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    double r[4];
    for (int k = 0; k < 4; ++k) {
      const double ms = TimeOf(reporter, names[k] + suffix[mode]);
      r[k] = ms < 0 ? -1.0 : ms / (k == 3 ? periodMs : kFrameMs);
      worst[k] = std::max(worst[k], r[k]);
    }
    const double longStep = TimeOf(reporter, "BM_AnalyzeStepLong" + suffix[mode]);
    std::printf("  mode %d: open %.2f  step %.3f  mode change %.2f  tick %.3f  (long: step %.3f)\n",
                mode, r[0], r[1], r[2], r[3], longStep < 0 ? -1.0 : longStep / kFrameMs);
  }
  std::printf("  worst: open %.2f  step %.3f  mode change %.2f  tick %.3f\n", worst[0], worst[1],
              worst[2], worst[3]);
  const double emptyLargest = TimeOf(reporter, "BM_EmptyTickLargest");
  if (emptyLargest > 0) {
    std::printf("  an empty tick of both: %.3f ms; ticks of both over it:", emptyLargest);
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
      const double tick = TimeOf(reporter, "BM_ReplayTickLargest" + suffix[mode]);
      if (tick >= 0) std::printf(" mode %d %.1fx", mode, tick / emptyLargest);
    }
    std::printf("\n");
  }

  std::printf(
      "\nThe first page step into another stroke, which indexes the tiles, over the same step "
      "with the index built (and over a %.1f ms frame):\n",
      kFrameMs);
  double worstFirst[2] = {-1, -1};
  for (int mode = 0; mode < kRenderModeCount; ++mode) {
    const double steady = TimeOf(reporter, "BM_PageStepLargest" + suffix[mode]);
    const double afterOpen = TimeOf(reporter, "BM_FirstStepAfterOpenLargest" + suffix[mode]);
    const double afterChange =
        TimeOf(reporter, "BM_FirstStepAfterModeChangeLargest" + suffix[mode]);
    if (steady <= 0 || afterOpen < 0 || afterChange < 0) continue;
    std::printf(
        "  mode %d: steady step %.3f ms; after opening %.1fx (%.3f frames); after a mode "
        "change %.1fx (%.3f frames)\n",
        mode, steady, afterOpen / steady, afterOpen / kFrameMs, afterChange / steady,
        afterChange / kFrameMs);
    worstFirst[0] = std::max(worstFirst[0], afterOpen / kFrameMs);
    worstFirst[1] = std::max(worstFirst[1], afterChange / kFrameMs);
  }
  std::printf("  worst in frames: after opening %.3f  after a mode change %.3f\n", worstFirst[0],
              worstFirst[1]);

  small.dialog.reset();
  largest.dialog.reset();
  longOne.dialog.reset();
  benchmark::Shutdown();
  return 0;
}
