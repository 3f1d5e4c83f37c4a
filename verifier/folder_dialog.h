#pragma once
// CFolderDialog: lets the user choose an existing folder, starting at a given one; shaped like
// the common dialogs (construct, DoModal, read the chosen path). The folder chooser itself is
// the prompts' ChooseFolder, so the export workflows run headless in tests.

#include <QString>

class IPrompts;

namespace dokmora {

class CFolderDialog {
 public:
  // `initialFolder` is selected when the chooser opens, if it exists; paths have no length
  // limit.
  CFolderDialog(IPrompts& prompts, const QString& title, const QString& initialFolder);

  // 1 (IDOK) when a folder was chosen (then in GetFolderPath), 2 (IDCANCEL) when the user
  // cancelled, -1 when the choice is no existing folder of the file system.
  int DoModal();
  const QString& GetFolderPath() const { return m_selectedPath; }

 private:
  IPrompts& prompts_;
  QString m_title;
  QString m_initialFolder;
  QString m_selectedPath;
};

}  // namespace dokmora
