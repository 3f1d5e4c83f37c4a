#pragma once
// IPrompts for tests: answers come from a script, and every prompt shown is recorded.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/winapi/prompts.h"

namespace testsupport {

class ScriptedPrompts : public IPrompts {
 public:
  enum class Kind { Message, OpenFile, SaveFile, Folder, Color };

  struct Shown {
    Kind kind;
    std::string text;     // message text, or the dialog's title
    std::string caption;  // message caption
    unsigned type = 0;    // message box type
    FileDialogRequest file;
    FolderDialogRequest folder;
    std::optional<Rect32> inSight;  // what a message box was to leave in sight
  };

  // Queue answers; each prompt takes the next answer of its kind. A message without a scripted
  // answer gets its default button; a chooser without one is cancelled.
  void AnswerMessage(int button) { messages_.push_back(button); }
  void AnswerFile(std::optional<std::string> path) { files_.push_back(std::move(path)); }
  void AnswerFolder(std::optional<std::string> path) { folders_.push_back(std::move(path)); }
  void AnswerColor(std::optional<std::uint32_t> color) { colors_.push_back(color); }

  const std::vector<Shown>& shown() const { return shown_; }
  // The texts of the message boxes shown, in order.
  std::vector<std::string> messageTexts() const;
  void clear() { shown_.clear(); }

  void KeepInSight(std::optional<SightArea> area) override {
    inSight_ = area ? std::optional<Rect32>(area->area) : std::nullopt;
  }
  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;

 private:
  std::vector<Shown> shown_;
  std::optional<Rect32> inSight_;
  std::deque<int> messages_;
  std::deque<std::optional<std::string>> files_;
  std::deque<std::optional<std::string>> folders_;
  std::deque<std::optional<std::uint32_t>> colors_;
};

}  // namespace testsupport
