#pragma once
// CDokmoraApp: the application object. It reads the command line, sets up the per-user profile
// and runs the main dialog modally; when that dialog ends the program ends.

#include <QString>
#include <QStringList>

class IPrompts;

namespace dokmora {

// The command line: every argument replaces the document path, so the last one wins. A leading
// '-' is removed from an argument (a switch counts as a path); a leading '/' stays, since it
// begins every absolute path here.
class CCustomCommandLineInfo {
 public:
  void ParseParam(const QString& argument);
  const QString& documentPath() const { return documentPath_; }

 private:
  QString documentPath_;
};

class CDokmoraApp {
 public:
  // `arguments` as the program received them, the program's name first.
  explicit CDokmoraApp(const QStringList& arguments);

  // Installs the string table, runs the main dialog and returns false, so that no message loop
  // runs after it. `prompts` shows the messages (Qt's message boxes when null).
  bool InitInstance(IPrompts* prompts = nullptr);

  const CCustomCommandLineInfo& commandLineInfo() const { return commandLine_; }

  // The profile's file: ondrevik/Dokmora/8.0/<program name>.ini in the user's configuration
  // folder.
  QString ProfileFile() const;

 private:
  QString programName_;
  CCustomCommandLineInfo commandLine_;
};

}  // namespace dokmora
