// first_box_probe DOCUMENT [open|check|show|export] [PROFILE_DIR]: opens DOCUMENT in Dokmora's
// main dialog offscreen, as a dropped file, and draws it; then runs the command named (the
// integrity check unless told otherwise) and ends the program at the first message box any of it
// shows, or at the first content-signing verdict, which comes in a dialog of its own: the box's
// text (the verdict dialog's field title and verdict text, one a line) goes to stdout ("open" ends
// after the drawing, with the window's title). A
// user waits for exactly this, so the tests run the probe in a process of its own to see what
// opening a document and reaching its first verdict costs. The profile (and the export's folder) go
// to PROFILE_DIR, a fresh temporary folder when none is named. Exit status: 0 after a box, 1 when
// no box came, 2 for bad arguments.

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/crypto/providers.h"
#include "platform/winapi/prompts.h"
#include "platform/winapi/string_table.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/verify_contant_signing_dlg.h"
#include "verify/dokmora_strings.h"
#include "verify/drawing/drawn_page_comparison.h"

namespace {

class FirstBoxPrompts final : public IPrompts {
 public:
  explicit FirstBoxPrompts(QString folder) : folder_(std::move(folder)) {}

  int ShowMessage(std::string_view text, std::string_view, unsigned) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // What came after the box is not what this probe measures.
    ::_exit(0);
  }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::string> ChooseFolder(const FolderDialogRequest&) override {
    return QDir(folder_).filePath("export").toStdString();
  }
  std::optional<std::uint32_t> ChooseColor(std::uint32_t) override { return std::nullopt; }

 private:
  QString folder_;
};

// Ends the program when a content-signing verdict is shown, its dialog filled and about to be seen.
class VerdictDialogWatch final : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (const auto* dialog = qobject_cast<dokmora::CVerifyContantSigningDlg*>(watched)) {
        const QByteArray text = (dialog->fieldTitle + "\n" + dialog->resultText).toUtf8();
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        ::_exit(0);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

int Usage() {
  std::fprintf(stderr, "usage: first_box_probe DOCUMENT [open|check|show|export] [PROFILE_DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return Usage();
  const std::string command = argc >= 3 ? argv[2] : "check";
  if (command != "open" && command != "check" && command != "show" && command != "export") {
    return Usage();
  }
  // As Dokmora's own start sets the allocator.
  KeepPageImagesInTheHeap();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  SetLanguage(Language::English);
  crypto::InitializeProviders();
  QTemporaryDir scratch;
  const QString folder = argc == 4 ? QString::fromLocal8Bit(argv[3]) : scratch.path();
  QDir(folder).mkpath("export");

  FirstBoxPrompts prompts(folder);
  VerdictDialogWatch watch;
  app.installEventFilter(&watch);
  dokmora::CDokmoraDlg dialog(prompts, QDir(folder).filePath("profile.ini"), {});
  if (!dialog.OnInitDialog() || dialog.ended()) return 1;
  dialog.show();
  // The document drawn in the view, as the user sees it before asking for anything.
  const auto drawn = [&] {
    QApplication::processEvents();
    dialog.repaint();
  };
  dialog.OnDropFiles({QString::fromLocal8Bit(argv[1])});
  drawn();
  if (command == "open") {
    std::printf("%s\n", dialog.windowTitle().toLocal8Bit().constData());
    return 0;
  }
  if (command == "check") {
    dialog.OnCheckIntegrity();
  } else if (command == "show") {
    dialog.OnShowSignatureData();
  } else {
    dialog.OnExportSignatureData();
  }
  return 1;
}
