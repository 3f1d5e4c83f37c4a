// The CPU work of one 3D frame of a 100,000-point signature: mapping every point into the cube
// and laying out its segment (what DrawData does before handing the arrays to GL), in ns per
// point, against a plain pass that copies the points into the same buffer (the memory traffic
// the frame cannot avoid).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/glview/bench_signature.h"
#include "bench/glview/ratio_reporter.h"
#include "glview/core/scatter_model.h"

namespace {

constexpr int kPoints = 100'000;
constexpr ReferenceSize kReference{800, 600};

const BenchSignature& Signature() {
  static const BenchSignature s = MakeBenchSignature(kPoints);
  return s;
}

ScatterData Data() {
  const BenchSignature& s = Signature();
  return {kPoints, s.points.data(), 0x00FFFF, s.colours.data()};
}

void PerPoint(benchmark::State& state) {
  state.counters["per_point"] = benchmark::Counter(
      kPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FrameMappingAndSegments(benchmark::State& state) {
  const ScatterData data = Data();
  ScatterRanges ranges;
  ComputeScatterRange(ranges, data, nullptr, 1023, kReference);
  std::vector<LineInfo> records;
  SegmentBuffer segments;
  for (auto _ : state) {
    const FrameMapping mapping = FrameMapping::For(ranges, data, kReference, true, 0.0f);
    BuildColouredFrame(mapping, data, records, segments);
    benchmark::DoNotOptimize(segments.vertices.data());
    benchmark::DoNotOptimize(records.data());
  }
  PerPoint(state);
}
BENCHMARK(BM_FrameMappingAndSegments)->Unit(benchmark::kMicrosecond);

// Baseline: every point copied twice into the vertex buffer with its colour, no arithmetic.
void BM_CopyPointsBaseline(benchmark::State& state) {
  const ScatterData data = Data();
  SegmentBuffer segments;
  for (auto _ : state) {
    segments.Reset();
    segments.Reserve(kPoints);
    for (int i = 0; i < kPoints; ++i) {
      const float* p = &data.points[i].x;
      segments.Add(p, p, data.point_colours[i]);
    }
    benchmark::DoNotOptimize(segments.vertices.data());
  }
  PerPoint(state);
}
BENCHMARK(BM_CopyPointsBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto frame = reporter.times.find("BM_FrameMappingAndSegments");
  const auto copy = reporter.times.find("BM_CopyPointsBaseline");
  if (frame != reporter.times.end() && copy != reporter.times.end() && copy->second > 0) {
    std::printf("frame CPU work: %.2f ns per point, %.2fx the plain copy of the points\n",
                frame->second * 1000.0 / kPoints, frame->second / copy->second);
  }
  benchmark::Shutdown();
  return 0;
}
