#pragma once
// What the verifier's GUI tests share: the one QApplication, prompts that record every message
// and answer from a script, a main dialog over a scratch profile, and a driver for the modal
// dialogs a workflow opens.

#include <QApplication>
#include <QDialog>
#include <QSettings>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "verifier/dokmora_dlg.h"

namespace verifiertest {

// The test program's QApplication, with the verifier's string table installed (English).
QApplication& GuiApp();

// Scripted prompts that also call `onMessage` while a message box would be open, so a test can
// look at the window at that moment; and, when `onSaveFile` is set, answer the save-file dialog
// from the request it shows (the request is recorded all the same, and a scripted answer for it
// is used up).
class HookedPrompts : public testsupport::ScriptedPrompts {
 public:
  std::function<void(const std::string& text)> onMessage;
  std::function<std::optional<std::string>(const FileDialogRequest& request)> onSaveFile;
  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override {
    if (onMessage) onMessage(std::string(text));
    return ScriptedPrompts::ShowMessage(text, caption, type);
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
    std::optional<std::string> scripted = ScriptedPrompts::ChooseSaveFile(request);
    return onSaveFile ? onSaveFile(request) : scripted;
  }
};

class DialogHarness {
 public:
  // A main dialog over a fresh profile in a scratch folder. `profile` values are written into
  // the profile's "Settings" first; `commandLine` is the command-line document.
  explicit DialogHarness(const std::string& name, const std::map<QString, QString>& profile = {},
                         const QString& commandLine = {});
  ~DialogHarness();

  dokmora::CDokmoraDlg& dlg() { return *dlg_; }
  // OnInitDialog, then shows the dialog (offscreen) so that it is laid out as a user sees it.
  bool Init();
  // The open command with the chooser answering `path`.
  void Open(const std::filesystem::path& path);
  // A copy of a fixture document in the scratch folder, under `as` when given.
  std::filesystem::path Copy(const std::filesystem::path& fixture, const std::string& as = {});
  // Destroys the dialog (its destructor writes the profile).
  void Destroy();
  // A value of the profile file as it is on the disk now.
  QString ProfileValue(const QString& key) const;
  std::string ProfileText() const;

  std::vector<std::string> messages() const { return prompts.messageTexts(); }
  // The message box types shown, in order.
  std::vector<unsigned> messageTypes() const;

  testsupport::ScratchDir dir;
  HookedPrompts prompts;
  QString profileFile;

 private:
  std::unique_ptr<dokmora::CDokmoraDlg> dlg_;
};

// The string `id` formatted with the arguments, as the program shows it.
std::string Text(std::uint32_t id, std::initializer_list<std::string> args = {});

// Runs `action` on the next modal dialog of type T once the workflow has opened it (from
// inside its modal loop); the test fails when none appears within 10 seconds.
void WhenModalWidget(std::function<QObject*(QWidget*)> match, std::function<void(QObject*)> action);
template <class T>
void WhenModal(std::function<void(T&)> action) {
  WhenModalWidget([](QWidget* widget) -> QObject* { return qobject_cast<T*>(widget); },
                  [action](QObject* object) { action(*static_cast<T*>(object)); });
}

}  // namespace verifiertest
