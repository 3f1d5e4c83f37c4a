#include "verifier/folder_dialog.h"

#include <QFileInfo>

#include "platform/winapi/prompts.h"
#include "verifier/ui_text.h"

namespace dokmora {

CFolderDialog::CFolderDialog(IPrompts& prompts, const QString& title, const QString& initialFolder)
    : prompts_(prompts), m_title(title), m_initialFolder(initialFolder) {}

int CFolderDialog::DoModal() {
  FolderDialogRequest request;
  request.title = m_title.toStdString();
  // A starting folder that no longer exists leaves the chooser at its default place.
  if (!m_initialFolder.isEmpty() && QFileInfo(m_initialFolder).isDir()) {
    request.initialFolder = m_initialFolder.toStdString();
  }
  const auto chosen = prompts_.ChooseFolder(request);
  if (!chosen) return IDCANCEL;
  const QString path = Qs(*chosen);
  if (path.isEmpty() || !QFileInfo(path).isDir()) return -1;
  m_selectedPath = path;
  return IDOK;
}

}  // namespace dokmora
