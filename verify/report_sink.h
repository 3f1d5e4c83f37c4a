#pragma once
// Where the verification layer's error reports go. The verifier's main window implements the
// sink with message boxes; tests capture the reports. A report carries whether the record
// allows it to be shown (`showErrors`): a sink shows a box only for those, and may write the
// others to a diagnostic channel.

#include <string>
#include <vector>

struct ErrorReport {
  std::string caption;  // string 2000, the product name
  std::string text;     // the formatted message (UTF-8)
  bool show = false;    // the record's showErrors: a message box with the error icon
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  virtual void Deliver(const ErrorReport& report) = 0;
};

// Keeps every report, for tests and for callers that collect reports to show later.
class CapturingReportSink : public ReportSink {
 public:
  void Deliver(const ErrorReport& report) override { reports.push_back(report); }
  std::vector<ErrorReport> reports;
};
