#include "tests/support/scripted_prompts.h"

namespace testsupport {
namespace {

template <class T>
std::optional<T> takeOr(std::deque<std::optional<T>>& queue) {
  if (queue.empty()) return std::nullopt;
  auto answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace

std::vector<std::string> ScriptedPrompts::messageTexts() const {
  std::vector<std::string> texts;
  for (const auto& s : shown_) {
    if (s.kind == Kind::Message) texts.push_back(s.text);
  }
  return texts;
}

int ScriptedPrompts::ShowMessage(std::string_view text, std::string_view caption, unsigned type) {
  shown_.push_back(
      {Kind::Message, std::string(text), std::string(caption), type, {}, {}, inSight_});
  if (messages_.empty()) return MessageBoxDefaultButton(type);
  int answer = messages_.front();
  messages_.pop_front();
  return answer;
}

std::optional<std::string> ScriptedPrompts::ChooseOpenFile(const FileDialogRequest& request) {
  shown_.push_back({Kind::OpenFile, request.title, {}, 0, request, {}, {}});
  return takeOr(files_);
}

std::optional<std::string> ScriptedPrompts::ChooseSaveFile(const FileDialogRequest& request) {
  shown_.push_back({Kind::SaveFile, request.title, {}, 0, request, {}, {}});
  return takeOr(files_);
}

std::optional<std::string> ScriptedPrompts::ChooseFolder(const FolderDialogRequest& request) {
  shown_.push_back({Kind::Folder, request.title, {}, 0, {}, request, {}});
  return takeOr(folders_);
}

std::optional<std::uint32_t> ScriptedPrompts::ChooseColor(std::uint32_t) {
  shown_.push_back({Kind::Color, {}, {}, 0, {}, {}, {}});
  return takeOr(colors_);
}

}  // namespace testsupport
