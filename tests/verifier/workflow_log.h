#pragma once
// A record of what a "show the signature data" road does, in order: every message box (with
// the text shown), every key dialog, every mark in the document view and its removal, and
// every signature handed to the viewer. It answers the viewer (Next unless scripted otherwise)
// and the key dialogs (from a script; a key dialog without a scripted answer is cancelled), so
// a road runs headless from start to end. Beside it, what the tests of these roads share: the
// key files and profiles of the fixtures, a watch answering modal dialogs, and a harness for
// exporting the signature data.

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "verifier/private_key_dialog.h"
#include "verifier/signature_viewing.h"
#include "verify/signature_field_info.h"

namespace verifiertest {

// What the viewer was given, with the pad security part as it stood at that moment.
struct ViewedSignature {
  dokmora::SignatureViewRequest request;  // padSecurity cleared: the record lives on
  bool hasPadSecurity = false;
  bool present = false;
  HRESULT hash2Status = E_FAIL;
  PadCertificateCheck padCertificateCheck = PadCertificateCheck::kNotChecked;
  std::uint32_t contentLength = 0;  // the revision the pad security dialog offers to save
};

struct KeyAnswer {
  QString keyFile, password, certificate;
};

// A key file of make_key_files.py's output: in KeyDir() unless another folder of it is given.
QString KeyPath(const char* name, const std::filesystem::path& keys = KeyDir());
// The key dialog's answer choosing that key file.
KeyAnswer KeyFile(const char* name, const char* password = "secret",
                  const std::filesystem::path& keys = KeyDir());
// Profile settings: `more`, and the certificate store of the key files.
std::map<QString, QString> StoreSettings(std::map<QString, QString> more = {},
                                         const std::filesystem::path& keys = KeyDir());
// The same with a key file chosen in an earlier run.
std::map<QString, QString> WithKey(const char* name);

// Calls `answer` once with each modal dialog of type Dialog that comes up while it lives. A modal
// dialog runs an event loop of its own, so it is looked for on a timer.
template <typename Dialog>
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(Dialog*)> answer) : answer_(std::move(answer)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
  }
  ~ModalWatch() { timer_.stop(); }
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

 private:
  void Poll() {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || dialog == answered_) return;
    answered_ = dialog;
    answer_(dialog);
  }

  std::function<void(Dialog*)> answer_;
  QTimer timer_;
  QPointer<QWidget> answered_;
};

class WorkflowLog : public dokmora::ISignatureViewer {
 public:
  explicit WorkflowLog(DialogHarness& harness);
  ~WorkflowLog() override;

  // Events: "message <text>", "key dialog", "mark <page> <left> <top> <right> <bottom>",
  // "unmark", "view <name>".
  std::vector<std::string> events;
  std::vector<ViewedSignature> viewed;

  // Answers of the viewer in order (IDOK once they run out), and of the key dialogs (a missing
  // or empty one cancels the dialog).
  std::deque<int> viewerAnswers;
  std::deque<std::optional<KeyAnswer>> keyAnswers;

  int ShowSignature(const dokmora::SignatureViewRequest& request) override;

 private:
  void AnswerKeyDialog(dokmora::CPrivateKeyAndPassword* dialog);

  DialogHarness& harness_;
  QMetaObject::Connection markConnection_, unmarkConnection_;
  bool marked_ = false;
  ModalWatch<dokmora::CPrivateKeyAndPassword> keyWatch_;
};

// The messages and key dialogs of a log only.
std::vector<std::string> Prompts(const WorkflowLog& log);

// A main dialog over a fresh profile with a log of its "show the signature data" roads.
struct WorkflowHarness {
  explicit WorkflowHarness(const std::string& name, const std::map<QString, QString>& profile = {})
      : h(name, profile), log((h.Init(), h)) {}
  DialogHarness h;
  WorkflowLog log;
};

// Opens `document` (the test fails when it does not load) and runs the command.
void ShowData(DialogHarness& h, const std::filesystem::path& document);

// A workflow harness exporting the signature data into the folder out().
struct ExportHarness : WorkflowHarness {
  explicit ExportHarness(const std::string& name,
                         const std::map<QString, QString>& profile = StoreSettings());
  std::filesystem::path out() const { return h.dir / "out"; }

  // Opens `document`, then exports into out() (or cancels the folder choice).
  void Export(const std::filesystem::path& document, bool chooseFolder = true);

  // The names in the export folder, sorted.
  std::vector<std::string> Files() const;

  // The event of the summary: `exported` of `total` signatures written into out().
  std::string Summary(int exported, int total) const;
};

// The names of one exported signature's files.
std::vector<std::string> Three(const std::string& stem);

// Checks one exported signature against the blob the generator made: the .sdb byte for byte
// (and it opens as the analyser reads it, comparing at 100 percent), the CSV, and the ISO file
// read back by the independent reader. With `morePointsThan`, the analyser also reads more
// points than that from it.
void ExpectExported(const std::filesystem::path& out, const std::string& stem,
                    const std::vector<std::uint8_t>& made,
                    std::optional<int> morePointsThan = std::nullopt);

}  // namespace verifiertest
