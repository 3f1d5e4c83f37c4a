#pragma once
// IPrompts over Qt's message boxes and standard dialogs.

#include <QPointer>
#include <QWidget>

#include "platform/winapi/prompts.h"

class QtPrompts : public IPrompts {
 public:
  // `owner` parents the dialogs; without one they go to the active window.
  explicit QtPrompts(QWidget* owner = nullptr) : owner_(owner) {}
  void setOwner(QWidget* owner) { owner_ = owner; }

  // A message box shown while an area is to stay in sight stands where it would stand when it
  // leaves that area uncovered, else beside it, off the controls of the window that shows the
  // area (see controls::MoveBesideArea).
  void KeepInSight(std::optional<SightArea> area) override { keepInSight_ = std::move(area); }
  int ShowMessage(std::string_view text, std::string_view caption, unsigned type) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
  std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) override;
  std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) override;

  // "pdf Dateien (*.pdf)" + "*.pdf" -> "pdf Dateien (*.pdf) (*.[pP][dD][fF])" as Qt wants it: the
  // patterns (the part Qt reads) made case-insensitive, since the Windows chooser matches names
  // without regard to case and some choosers here (GTK's) would not; "*.*" becomes "*". The
  // chooser shows only the label.
  static QString QtFilter(const FileFilter& filter);
  // "*.tif" -> "*.[tT][iI][fF]": every letter matches in either case.
  static QString CaseInsensitivePattern(const QString& pattern);

 private:
  QWidget* parent() const;
  std::optional<QString> runFileDialog(const FileDialogRequest& request, bool save);
  QPointer<QWidget> owner_;
  std::optional<SightArea> keepInSight_;
};
