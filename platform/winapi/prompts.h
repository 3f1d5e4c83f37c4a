#pragma once
// The seam between the programs' workflows and the user's answers: message boxes, file, folder
// and colour choosers. Dialogs receive an IPrompts and never open such windows themselves, so
// every workflow also runs headless with scripted answers (tests) and the messages shown can be
// recorded. The Qt implementation lives in platform/controls.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/winapi/sight_area.h"
#include "signdata/rect32.h"

// Message box types and results, with their Windows values.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000;
inline constexpr unsigned MB_TYPEMASK = 0xF;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// File dialog flags that the workflows pass (their Windows values); choosers honour them.
inline constexpr unsigned OFN_OVERWRITEPROMPT = 0x2;
inline constexpr unsigned OFN_HIDEREADONLY = 0x4;
inline constexpr unsigned OFN_PATHMUSTEXIST = 0x800;
inline constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;
inline constexpr unsigned OFN_EXPLORER = 0x80000;

// The buttons of a message box type, in the order they appear; the default button is the one
// that MB_DEFBUTTON2/3 selects, else the first.
std::vector<int> MessageBoxButtons(unsigned type);
int MessageBoxDefaultButton(unsigned type);

struct FileFilter {
  std::string label;     // shown text, e.g. "pdf Dateien (*.pdf)"
  std::string patterns;  // ';'-separated, e.g. "*.tif;*.tiff"
};

struct FileDialogRequest {
  std::string title;  // empty: the chooser's own title
  std::vector<FileFilter> filters;
  int filterIndex = 0;  // the filter selected at first
  std::string initialDirectory;
  std::string initialFileName;
  std::string defaultExtension;  // without the dot; added when the chosen name has none
  unsigned flags = 0;            // OFN_*
};

struct FolderDialogRequest {
  std::string title;
  std::string initialFolder;
};

class IPrompts {
 public:
  virtual ~IPrompts() = default;

  // The part of the screen (global pixels) that the message boxes shown from now on must leave
  // in sight, such as the mark of the field a message is about, with the view that shows it
  // where there is one (sight_area.h); nothing to place them as usual. Prompts that show nothing
  // on a screen only take note of it.
  virtual void KeepInSight(std::optional<SightArea> area) { (void)area; }

  // Shows a modal message box; returns the IDxxx of the button chosen (closing the box counts
  // as IDCANCEL where the type has a Cancel button, else as the only or default button).
  virtual int ShowMessage(std::string_view text, std::string_view caption, unsigned type) = 0;

  // Each returns the chosen path (UTF-8), or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;
  virtual std::optional<std::string> ChooseFolder(const FolderDialogRequest& request) = 0;

  // Colours are COLORREFs (0x00BBGGRR). Returns the chosen colour, or nothing on cancel.
  virtual std::optional<std::uint32_t> ChooseColor(std::uint32_t initial) = 0;
};

// A message box whose caption is the product name (string 2000) and whose text is string
// `textId` of the current language.
int ShowStringMessage(IPrompts& prompts, std::uint32_t textId, unsigned type);
// The same with an already formatted text.
int ShowProductMessage(IPrompts& prompts, std::string_view text, unsigned type);

inline constexpr std::uint32_t kProductNameStringId = 2000;
