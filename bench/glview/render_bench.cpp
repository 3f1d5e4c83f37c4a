// One rendered 800 x 600 frame of a 100,000-point signature in the analyser's 3D view under the
// machine's OpenGL (Mesa's software renderer in CI), against clearing and presenting an empty
// frame in the same run. Needs a display; without one (or without a usable GL context) it says
// so and exits successfully.

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSurfaceFormat>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "bench/glview/bench_signature.h"
#include "bench/glview/ratio_reporter.h"
#include "glview/selectable_scatter_graph.h"

namespace {

constexpr int kPoints = 100'000;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class BenchOwner : public IGLViewOwner {
 public:
  std::int32_t GetSideMaxPressure(int side) const override { return side == 1 ? 1023 : 0; }
  std::int32_t* GetFullScalingFlag() override { return &full_scaling_; }
  float* GetCommonScale() override { return &common_scale_; }

 private:
  std::int32_t full_scaling_ = 1;
  float common_scale_ = 0.0f;
};

// The frame a view costs with nothing to draw: the clear, the painter pass and presenting.
class EmptyWindow : public COpenGLWnd {
 public:
  int frames = 0;

 protected:
  void OnDrawGL() override { ++frames; }
};

// The analyser's view, counting the frames it really draws.
class CountingView : public CGLSelectableScatterGraph {
 public:
  using CGLSelectableScatterGraph::CGLSelectableScatterGraph;
  int frames = 0;

 protected:
  void OnDrawGL() override {
    ++frames;
    CGLSelectableScatterGraph::OnDrawGL();
  }
};

// Renders the window now, presents it, and waits until GL has finished the frame. (A plain
// repaint() leaves a GL widget to the next update request, so the request is sent at once.)
void RenderNow(COpenGLWnd& view) {
  view.update();
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(view.window(), &request);
  if (view.MakeCurrent()) {
    glFinish();
    view.ReleaseCurrent();
  }
}

BenchOwner g_owner;
BenchSignature g_signature;
std::unique_ptr<CountingView> g_view;
std::unique_ptr<EmptyWindow> g_empty;

// Frames drawn per iteration: 1 when every iteration really rendered.
void FramesPerIteration(benchmark::State& state, int frames) {
  state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
}

void BM_RenderSignatureFrame(benchmark::State& state) {
  const int before = g_view->frames;
  for (auto _ : state) RenderNow(*g_view);
  state.counters["per_point"] = benchmark::Counter(
      kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  FramesPerIteration(state, g_view->frames - before);
}

void BM_EmptyFrameBaseline(benchmark::State& state) {
  const int before = g_empty->frames;
  for (auto _ : state) RenderNow(*g_empty);
  FramesPerIteration(state, g_empty->frames - before);
}

bool HasDisplay() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!HasDisplay()) {
    std::printf("glview_render_bench: skipped, no display (run it under xvfb-run)\n");
    return 0;
  }
  // Presenting must not wait for a vertical retrace, or every frame costs a refresh period.
  QSurfaceFormat defaults = QSurfaceFormat::defaultFormat();
  defaults.setSwapInterval(0);
  QSurfaceFormat::setDefaultFormat(defaults);
  QApplication app(argc, argv);

  g_signature = MakeBenchSignature(kPoints);
  g_view = std::make_unique<CountingView>(1, &g_owner);
  g_view->resize(kWidth, kHeight);
  g_view->SetReferenceSize(kWidth, kHeight);
  g_view->SetPointSize(3.0f);
  float scale = 0.0f;
  g_view->SetPoints(kPoints, 0x00FFFF, g_signature.points.data(), &scale,
                    g_signature.colours.data());
  g_view->SetRotation(20.0f, -25.0f);
  g_empty = std::make_unique<EmptyWindow>();
  g_empty->resize(kWidth, kHeight);
  g_view->show();
  g_empty->show();
  if (!QTest::qWaitForWindowExposed(g_view.get()) || !QTest::qWaitForWindowExposed(g_empty.get()) ||
      !g_view->HasContext() || !g_empty->HasContext()) {
    std::printf("glview_render_bench: skipped, no usable OpenGL context\n");
    return 0;
  }
  std::printf("renderer: %s\n", qPrintable(g_view->GetGLInfo(1)));

  benchmark::RegisterBenchmark("BM_RenderSignatureFrame", BM_RenderSignatureFrame)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::RegisterBenchmark("BM_EmptyFrameBaseline", BM_EmptyFrameBaseline)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto frame = reporter.times.find("BM_RenderSignatureFrame");
  const auto empty = reporter.times.find("BM_EmptyFrameBaseline");
  if (frame != reporter.times.end() && empty != reporter.times.end() && empty->second > 0) {
    std::printf("800x600 frame of %d points: %.2f ms, %.2fx an empty frame (%.2f ms)\n", kPoints,
                frame->second, frame->second / empty->second, empty->second);
  }
  g_view.reset();
  g_empty.reset();
  benchmark::Shutdown();
  return 0;
}
