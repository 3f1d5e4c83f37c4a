// What an update's bytes hold (ExplainUpdateBytes) over updates of about 64 MiB, against a
// rebuilding reader's scan of the same bytes for "N G obj" (ScanObjectHeaders, one pass over
// them), as a ratio measured in the same run (ours / scan). The shapes are those that make the
// explanation work: 200,000 small listed objects (each read and placed), a stream of that size
// whose data hold "obj" everywhere, comment lines each holding a header, runs of digits and
// blanks before "obj" (each looked back from), and bytes that are no object at all. The cost
// must grow with the bytes alone: the ratio stays a small number in every shape.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "verify/content_signing/update_bytes.h"
#include "verify/pdf/object_scan.h"
#include "verify/pdf/pdf_revision_reader.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kUpdateBytes = std::size_t{64} << 20;
constexpr int kObjects = 200'000;

// One page, then an update of `middle` (objects placed by the caller) and a table of `rows`.
struct Writer {
  std::string bytes = "%PDF-1.7\n";
  std::string table;
  std::size_t prev = 0, start = 0;

  Writer() {
    const std::size_t catalog = Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    const std::size_t pages = Object(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    prev = bytes.size();
    bytes += "xref\n0 3\n0000000000 65535 f \n" + Entry(catalog) + Entry(pages) +
             "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(prev) + "\n%%EOF\n";
    start = bytes.size();
  }
  static std::string Entry(std::size_t offset) {
    char text[24];
    std::snprintf(text, sizeof text, "%010zu 00000 n \n", offset);
    return text;
  }
  std::size_t Object(int number, const std::string& body) {
    const std::size_t at = bytes.size();
    bytes += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    return at;
  }
  void List(int number, std::size_t offset) {
    table += std::to_string(number) + " 1\n" + Entry(offset);
  }
  std::string Finish() {
    const std::size_t xref = bytes.size();
    bytes += "xref\n" + table + "trailer\n<< /Size " + std::to_string(kObjects + 10) +
             " /Root 1 0 R /Prev " + std::to_string(prev) + " >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    return bytes;
  }
};

std::string Repeated(const std::string& piece) {
  std::string out;
  out.reserve(kUpdateBytes + piece.size());
  while (out.size() < kUpdateBytes) out += piece;
  return out;
}

std::string Shape(int shape) {
  Writer w;
  switch (shape) {
    case 0: {
      const std::string body =
          "<< /Filler (" + std::string(kUpdateBytes / kObjects - 40, 'x') + ") >>";
      for (int n = 3; n < 3 + kObjects; ++n) w.List(n, w.Object(n, body));
      break;
    }
    case 1: {
      const std::string data = Repeated("obj 1 obj\n");
      w.List(3, w.Object(3, "<< /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
                                "\nendstream"));
      break;
    }
    case 2:
      w.bytes += Repeated("% 4 0 obj\n");
      break;
    case 3:
      w.bytes += Repeated("12 34 56 78 90 obj\n");
      break;
    default:
      w.bytes += Repeated("] >> junk (not an object) 12 R\n");
      break;
  }
  return w.Finish();
}

void BM_UpdateBytes(benchmark::State& state) {
  const std::string file = Shape(static_cast<int>(state.range(0)));
  double ours = 0, scan = 0;
  std::size_t findings = 0;
  for (auto _ : state) {
    PdfRevisionReader reader(file);
    if (!reader.complete() || reader.revisions() != 2) {
      state.SkipWithError("the file does not read as two revisions");
      return;
    }
    const auto t0 = Clock::now();
    const UpdateBytes found = ExplainUpdateBytes(reader, 2, 50);
    const auto t1 = Clock::now();
    const ObjectScan headers = ScanObjectHeaders(file, reader.revision(1).end, file.size());
    const auto t2 = Clock::now();
    benchmark::DoNotOptimize(headers);
    findings = found.named.size() + found.unnamed;
    ours += std::chrono::duration<double>(t1 - t0).count();
    scan += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["ratio_to_scan"] = ours / scan;
  state.counters["findings"] = static_cast<double>(findings);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

}  // namespace

// 0 listed objects, 1 a stream full of "obj", 2 headers in comments, 3 digits before "obj",
// 4 bytes that are no object.
BENCHMARK(BM_UpdateBytes)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
