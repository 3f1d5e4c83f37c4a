#include "analyzer/orbitrace_app.h"

#include "analyzer/orbitrace_dlg.h"
#include "analyzer/sign_data_file.h"

std::string COrbitraceApp::FileArgument(const QStringList& arguments) {
  // Options start with '-'. Unlike on Windows, '/' cannot mark one: it starts absolute paths.
  for (const QString& argument : arguments) {
    if (!argument.startsWith(QLatin1Char('-'))) return argument.toStdString();
  }
  return {};
}

std::string COrbitraceApp::FilterCommandLineFile(const std::string& name) {
  if (name.empty() || !orbitrace::HasSdbSuffix(name))
    return std::string(orbitrace::kPlaceholderPath);
  return name;
}

bool COrbitraceApp::InitInstance(const QStringList& arguments, IPrompts& prompts,
                                 const std::function<int(COrbitraceDlg&)>& run) {
  const std::string argument = FileArgument(arguments);
  commandLineFile_ = FilterCommandLineFile(argument);
  COrbitraceDlg dialog(nullptr, &commandLineFile_, prompts);
  if (!argument.empty() && commandLineFile_ != argument)
    dialog.SetRejectedCommandLineFile(argument);
  if (run) {
    run(dialog);
  } else {
    dialog.DoModal();
  }
  return false;
}
