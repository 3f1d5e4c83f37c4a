#include "analyzer/worker/compare_worker.h"

#include <utility>

#include "platform/components/comparison/comparison.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"

unsigned CompareThreadProc(std::stop_token stop, CompareJob job) {
  int outcome = compare_result::kFailed;
  {
    components::ComPtr<components::IComparison> comparison;
    if (job.reference && job.compared &&
        SUCCEEDED(components::CreateInstance(components::kClsidComparison, comparison))) {
      comparison->SetStopToken(stop);
      std::int32_t percent = 0;
      const HRESULT referenceSet = comparison->SetReferenceSignData(*job.reference);
      const HRESULT optionSet = comparison->SetOption(0);
      const HRESULT compared = SUCCEEDED(referenceSet) && SUCCEEDED(optionSet)
                                   ? comparison->CompareSignData(*job.compared, &percent)
                                   : E_FAIL;
      if (compared == E_ABORT || stop.stop_requested()) {
        outcome = compare_result::kStopped;
      } else if (SUCCEEDED(compared) && percent >= 0 && percent <= 100) {
        outcome = percent;
      }
    }
    // The component is released here, on the thread that made it.
  }
  if (job.result) job.result->store(outcome, std::memory_order_release);
  if (outcome == compare_result::kStopped) return kCompareExitStopped;
  return outcome >= 0 ? kCompareExitDone : kCompareExitFailed;
}

bool StartComparison(CTTRThread& thread, std::atomic<int>& result, SignDataSlot reference,
                     SignDataSlot compared) {
  thread.Stop();
  result.store(compare_result::kPending, std::memory_order_release);
  CompareJob job{std::move(reference), std::move(compared), &result};
  if (!thread.Start([job](std::stop_token stop) { return CompareThreadProc(stop, job); })) {
    result.store(compare_result::kFailed, std::memory_order_release);
    return false;
  }
  return true;
}
