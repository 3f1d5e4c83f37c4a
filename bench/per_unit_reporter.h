#pragma once
// A console reporter that also keeps, for each run that sets the counter it is made for (the
// number of signatures, of revisions), the run's real time per iteration divided by that
// number, so a program can print how the time per unit grows from few units to many.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

class PerUnitReporter : public benchmark::ConsoleReporter {
 public:
  explicit PerUnitReporter(std::string counter) : counter_(std::move(counter)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
      const auto units = run.counters.find(counter_);
      if (units == run.counters.end()) continue;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      perUnit[static_cast<int>(units->second.value)] = seconds / units->second.value;
    }
  }

  // The seconds per unit at `few` and at `many` units; false when either run is missing.
  bool Both(int few, int many, double& atFew, double& atMany) const {
    const auto a = perUnit.find(few), b = perUnit.find(many);
    if (a == perUnit.end() || b == perUnit.end() || a->second <= 0) return false;
    atFew = a->second;
    atMany = b->second;
    return true;
  }

  std::map<int, double> perUnit;  // seconds per unit, by the number of units

 private:
  std::string counter_;
};
