#pragma once
// The analyser's comparison worker: on its own thread it creates the comparison component
// through the component registry, hands it the two sides' blobs and stores the percentage in
// an atomic that the user-interface thread polls. The worker shows nothing itself; what went
// wrong reaches the user through the result value.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "analyzer/worker/compare_thread.h"

// One side's blob as the main dialog's slot holds it. The worker holds its own reference, so
// the bytes it reads stay alive and unchanged whatever the dialog does meanwhile.
using SignDataSlot = std::shared_ptr<const std::vector<std::uint8_t>>;

// Values of the comparison result besides a percentage (0 ... 100).
namespace compare_result {
inline constexpr int kPending = -1;  // a comparison is running
inline constexpr int kFailed = -2;   // no component, or a blob it could not compare
inline constexpr int kStopped = -3;  // stopped before it finished
}  // namespace compare_result

// Exit codes of CompareThreadProc. Nobody needs them; tests read them.
inline constexpr unsigned kCompareExitDone = 0;
inline constexpr unsigned kCompareExitStopped = 1;
inline constexpr unsigned kCompareExitFailed = static_cast<unsigned>(-1);

struct CompareJob {
  SignDataSlot reference;  // side 1
  SignDataSlot compared;   // side 2
  // Written once, as the worker's last act; must outlive the worker (its holder stops and
  // waits before either goes).
  std::atomic<int>* result = nullptr;
};

// The worker procedure: create the component, give it `stop`, SetReferenceSignData(side 1),
// SetOption(0), CompareSignData(side 2), release the component, store the outcome.
unsigned CompareThreadProc(std::stop_token stop, CompareJob job);

// What the compare command does once it has two sides: stop (and wait for) a running
// comparison, set `result` to pending, and start a new worker over the two blobs. False when
// no thread could be started; `result` is then kFailed.
bool StartComparison(CTTRThread& thread, std::atomic<int>& result, SignDataSlot reference,
                     SignDataSlot compared);
