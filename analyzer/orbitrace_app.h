#pragma once
// COrbitraceApp: the analyser's application object. It takes at most one sign-data file from
// the command line and runs the main dialog modally; when the dialog ends, the program ends.
// Orbitrace keeps no settings and reads no profile.

#include <QStringList>
#include <functional>
#include <string>

#include "platform/winapi/prompts.h"

class COrbitraceDlg;

class COrbitraceApp {
 public:
  COrbitraceApp() = default;

  // The file argument of a command line (without the program name): the first argument that
  // does not start with '-'. Empty when there is none.
  static std::string FileArgument(const QStringList& arguments);
  // The file name kept for the main dialog: `name` when it ends in "SDB" in any case, else the
  // placeholder path (also for an empty name).
  static std::string FilterCommandLineFile(const std::string& name);

  // Keeps the command line's file, then makes the main dialog and runs it with `run`
  // (DoModal when empty). Always false: the program ends once the dialog has ended.
  bool InitInstance(const QStringList& arguments, IPrompts& prompts,
                    const std::function<int(COrbitraceDlg&)>& run = {});

  // The command-line file: the filtered name until the dialog has imported it, then empty
  // (the dialog reuses it to hand over dropped files).
  std::string& CommandLineFile() { return commandLineFile_; }

 private:
  std::string commandLineFile_;
};
