// COrbitraceDlg: the comparison of the two sides. The command starts the worker and a 10 ms
// timer; the timer shows the worker's result once it is there.

#include "analyzer/orbitrace_dlg.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"

void COrbitraceDlg::OnBnClickedCompare() {
  if (StoredBlobCount(1) == 0 || StoredBlobCount(2) == 0) {
    ShowStringMessage(prompts_, kTwoSignaturesNeeded, MB_ICONWARNING);
    return;
  }
  SignDataSlot blob1, blob2;
  GetSlot(1, side1_.currentIndex, blob1);
  GetSlot(2, side2_.currentIndex, blob2);
  // The worker holds its own references to the two blobs: whatever replaces a slot later, it
  // reads what it was given.
  if (StartComparison(compareThread_, comparisonResult_, std::move(blob1), std::move(blob2))) {
    compareTimer_.start();
  } else {
    ShowStringMessage(prompts_, kComparisonFailed, MB_ICONERROR);
  }
}

void COrbitraceDlg::OnTimer(int id) {
  if (id != kCompareTimerId) return;
  const int result = comparisonResult_.load();
  if (result >= 0) {
    compareTimer_.stop();
    ShowProductMessage(prompts_, FormatText(LoadString(kMatchPercent), {result}),
                       MB_ICONINFORMATION);
  } else if (result == compare_result::kFailed) {
    compareTimer_.stop();
    ShowStringMessage(prompts_, kComparisonFailed, MB_ICONERROR);
  } else if (result == compare_result::kStopped) {
    // Stopped by an import or a new comparison: nothing to report.
    compareTimer_.stop();
  }
}

void COrbitraceDlg::StopComparison() {
  compareThread_.Stop();
}
