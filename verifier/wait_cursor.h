#pragma once
// The hourglass of a running command, and prompts that lift it while they wait for the user:
// a message box or chooser shown during a command gets the ordinary arrow.

#include <QApplication>
#include <QCursor>
#include <optional>
#include <string>

#include "platform/winapi/prompts.h"

namespace dokmora {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Every override cursor lifted for the object's life (they stack), and set again afterwards: a
// modal window that a command opens gets the ordinary arrow.
class LiftedWaitCursor {
 public:
  LiftedWaitCursor() {
    while (QApplication::overrideCursor()) {
      ++depth_;
      QApplication::restoreOverrideCursor();
    }
  }
  ~LiftedWaitCursor() {
    for (int i = 0; i < depth_; ++i) QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  LiftedWaitCursor(const LiftedWaitCursor&) = delete;
  LiftedWaitCursor& operator=(const LiftedWaitCursor&) = delete;

 private:
  int depth_ = 0;
};

// Forwards to `inner` with every override cursor lifted for the length of the prompt.
class CursorFreePrompts : public IPrompts {
 public:
  explicit CursorFreePrompts(IPrompts& inner) : inner_(inner) {}

  void KeepInSight(std::optional<SightArea> area) override { inner_.KeepInSight(std::move(area)); }
  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override {
    Lifted lifted;
    return inner_.ShowMessage(text, caption, type);
  }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override {
    Lifted lifted;
    return inner_.ChooseOpenFile(request);
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override {
    Lifted lifted;
    return inner_.ChooseSaveFile(request);
  }
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override {
    Lifted lifted;
    return inner_.ChooseFolder(request);
  }
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override {
    Lifted lifted;
    return inner_.ChooseColor(initial);
  }

 private:
  using Lifted = LiftedWaitCursor;

  IPrompts& inner_;
};

}  // namespace dokmora
