#pragma once
// What the screenshot programs share.

#include <QDir>
#include <QRect>
#include <QString>
#include <QTimer>
#include <optional>

namespace analyzer_shots {

// The start of a screenshot program `program OUTDIR FILE.sdb` (with `files` of them,
// `program OUTDIR FILE1.sdb FILE2.sdb ...`): the analyser's texts in the locale's language,
// and OUTDIR made. Nothing (after a usage line) when the arguments differ.
std::optional<QDir> StartShots(int argc, char** argv, const char* program, int files = 1);

// Saves a picture of the whole screen, or of its part `area` when one is given, to `file` and
// prints the file's name; false (with a message on the error output) when it cannot be written.
bool GrabScreen(const QString& file, const QRect& area = QRect());

// Watches, from its making on, for the first message box to come up (a box runs its own loop, so
// the program cannot take the picture itself): 700 ms after the box appears, the whole screen is
// saved to `file` as GrabScreen does (`ok` becomes false when that fails), and the box is
// accepted.
class MessageBoxShot {
 public:
  MessageBoxShot(QString file, bool& ok);
  // Whether a message box has come up.
  bool Seen() const { return seen_; }

 private:
  QString file_;
  bool& ok_;
  bool seen_ = false;
  QTimer poll_;
};

}  // namespace analyzer_shots
