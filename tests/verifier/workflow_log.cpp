/*
 * Records what the dialog does during a test as one ordered list of strings: messages, marks on
 * the page, signature views and key dialogs. The log registers itself as the dialog's signature
 * viewer and answers viewer and key dialogs from queues that the test fills beforehand. The export
 * helpers build on it: they run the export into a folder, list what was written and check each
 * file against the blob the signature was made from.
 */
#include "tests/verifier/workflow_log.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <span>

#include "platform/components/comparison/comparison.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/controls/document_view.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "signdata/raw_data.h"
#include "tests/signdata/reference_codecs.h"
#include "tests/support/test_support.h"

namespace verifiertest {

QString KeyPath(const char* name, const std::filesystem::path& keys) {
  return QString::fromStdString((keys / name).string());
}

KeyAnswer KeyFile(const char* name, const char* password, const std::filesystem::path& keys) {
  return {KeyPath(name, keys), password, {}};
}

// Since emplace leaves an existing key alone, a caller who passes its own "CertificateStore" keeps
// it, and the one from the keys folder is only the default.
std::map<QString, QString> StoreSettings(std::map<QString, QString> more,
                                         const std::filesystem::path& keys) {
  more.emplace("CertificateStore", KeyPath("store", keys));
  return more;
}

std::map<QString, QString> WithKey(const char* name) {
  return StoreSettings({{"Keyfile", KeyPath(name)}});
}

// Hooks the log into the harness. Each callback captures this log, so the destructor has to undo
// what is registered here.
WorkflowLog::WorkflowLog(DialogHarness& harness)
    : harness_(harness),
      keyWatch_([this](dokmora::CPrivateKeyAndPassword* dialog) { AnswerKeyDialog(dialog); }) {
  harness_.dlg().SetSignatureViewer(this);
  // Prompts picks messages out by the prefix "message ", so the two must stay the same.
  harness_.prompts.onMessage = [this](const std::string& text) {
    events.push_back("message " + text);
  };
  CKvimgctlctrl1* view = harness_.dlg().view();
  markConnection_ =
      QObject::connect(view, &CKvimgctlctrl1::highlighted, view,
                       [this](int page, int left, int top, int right, int bottom) {
                         marked_ = true;
                         events.push_back("mark " + std::to_string(page) + " " +
                                          std::to_string(left) + " " + std::to_string(top) + " " +
                                          std::to_string(right) + " " + std::to_string(bottom));
                       });
  unmarkConnection_ = QObject::connect(view, &CKvimgctlctrl1::highlightCleared, view, [this] {
    // Taking away a mark that is not there changes nothing the user sees.
    if (marked_) events.push_back("unmark");
    marked_ = false;
  });
}

// The dialog and its view belong to the harness, which the log only refers to, so nothing there
// may go on calling a log that is gone.
WorkflowLog::~WorkflowLog() {
  harness_.prompts.onMessage = nullptr;
  harness_.dlg().SetSignatureViewer(nullptr);
  QObject::disconnect(markConnection_);
  QObject::disconnect(unmarkConnection_);
}

int WorkflowLog::ShowSignature(const dokmora::SignatureViewRequest& request) {
  events.push_back("view " + request.name.toStdString());
  ViewedSignature seen;
  seen.request = request;
  // The copy is kept after this call returns, when the caller's pad security may no longer exist.
  // The pointer is therefore dropped and the values tests look at are copied out below.
  seen.request.padSecurity = nullptr;
  if (request.padSecurity != nullptr) {
    seen.hasPadSecurity = true;
    seen.present = request.padSecurity->present;
    seen.hash2Status = request.padSecurity->hash2Status;
    seen.padCertificateCheck = request.padSecurity->padCertificateCheck;
    seen.contentLength = request.padSecurity->contentLength;
  }
  viewed.push_back(std::move(seen));
  // Without a queued answer the viewer is closed with OK; otherwise each view uses up one answer,
  // in order.
  if (viewerAnswers.empty()) return IDOK;
  const int answer = viewerAnswers.front();
  viewerAnswers.pop_front();
  return answer;
}

// Takes the next queued answer; when none is left, the dialog is cancelled so that the test does
// not hang on it.
void WorkflowLog::AnswerKeyDialog(dokmora::CPrivateKeyAndPassword* dialog) {
  events.push_back("key dialog");
  std::optional<KeyAnswer> answer;
  if (!keyAnswers.empty()) {
    answer = keyAnswers.front();
    keyAnswers.pop_front();
  }
  if (!answer) {
    dialog->findChild<QPushButton*>(dokmora::kIdCancel)->click();
    return;
  }
  dialog->findChild<QLineEdit*>(dokmora::kIdCertificateEdit)->setText(answer->certificate);
  dialog->findChild<QLineEdit*>(dokmora::kIdKeyFileEdit)->setText(answer->keyFile);
  dialog->findChild<QLineEdit*>(dokmora::kIdPasswordEdit)->setText(answer->password);
  // The click runs the dialog's handler at once, so the three texts must be in place before it.
  dialog->findChild<QPushButton*>(dokmora::kIdOk)->click();
}

// Keeps the order of events but leaves out views, marks and unmarks.
std::vector<std::string> Prompts(const WorkflowLog& log) {
  std::vector<std::string> out;
  for (const std::string& event : log.events) {
    if (event.rfind("message ", 0) == 0 || event == "key dialog") out.push_back(event);
  }
  return out;
}

void ShowData(DialogHarness& h, const std::filesystem::path& document) {
  h.Open(document);
  ASSERT_TRUE(h.dlg().documentLoaded()) << document;
  // Drops the prompts that opening raised, so that those left come from showing the data.
  h.prompts.clear();
  h.dlg().OnShowSignatureData();
}

ExportHarness::ExportHarness(const std::string& name, const std::map<QString, QString>& profile)
    : WorkflowHarness(name, profile) {
  std::filesystem::create_directories(out());
}

void ExportHarness::Export(const std::filesystem::path& document, bool chooseFolder) {
  h.Open(document);
  ASSERT_TRUE(h.dlg().documentLoaded()) << document;
  // Cleared after opening, so the events describe the export alone.
  log.events.clear();
  h.prompts.clear();
  if (chooseFolder) {
    h.prompts.AnswerFolder(out().string());
  } else {
    h.prompts.AnswerFolder(std::nullopt);
  }
  h.dlg().OnExportSignatureData();
}

std::vector<std::string> ExportHarness::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(out())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is read in no particular order; sorting lets the result be compared with Three,
  // whose names are already in alphabetical order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ExportHarness::Summary(int exported, int total) const {
  // The folder as the user chose it, with the separator the export adds.
  return "message " + FormatText(LoadString(2486), {exported, total, out().string() + "/"});
}

std::vector<std::string> Three(const std::string& stem) {
  return {stem + ".csv", stem + ".iso", stem + ".sdb"};
}

namespace {

// The CSV the export must write for a version-10 blob that is not enciphered, from the blob
// decoded here (with zlib directly when it is compressed): every point, the first pressure 0,
// times from the first point's.
std::string ExpectedCsv(const std::vector<std::uint8_t>& blob) {
  const auto header = *SignDataHeader::Read(blob);
  EXPECT_EQ(header.version, 10u);
  EXPECT_EQ(header.flags & ~kSignDataFlagCompressed, 0u);
  const std::size_t total = std::size_t{header.penUpCount} + header.penDownCount;
  const auto stored = std::span(blob).subspan(kSignDataHeaderSize);
  const auto payload = (header.flags & kSignDataFlagCompressed)
                           ? reference::ZlibUncompress(stored, 8u << 20)
                           : std::vector<std::uint8_t>(stored.begin(), stored.end());
  // Reads four bytes as a little-endian number: 10 27 00 00 gives 0x2710, or 10000.
  auto word = [&](std::size_t at) {
    return std::uint32_t{payload[at]} | (std::uint32_t{payload[at + 1]} << 8) |
           (std::uint32_t{payload[at + 2]} << 16) | (std::uint32_t{payload[at + 3]} << 24);
  };
  std::vector<std::int32_t> pressure(total);
  // A point takes 16 bytes: x, y, pressure and time, four bytes each. The pressure of point 2 is
  // thus at 2 * 16 + 8 = 40.
  for (std::size_t i = 0; i < total; ++i) pressure[i] = static_cast<std::int32_t>(word(i * 16 + 8));
  // The pen-up entries follow the points, 8 bytes each, beginning with a point's index. With 5
  // points, the second entry is at 80 + 8 = 88. The point named gets pressure 0, and at() throws
  // if the index is out of range.
  for (std::size_t e = 0; e < header.penUpCount; ++e) pressure.at(word(total * 16 + e * 8)) = 0;
  std::string csv = "X,Y,P,T\r\n";
  for (std::size_t i = 0; i < total; ++i) {
    // Times are subtracted unsigned and only then made signed, so a clock that wraps still gives
    // the right distance: from 0xFFFFFFF0 to 0x10 is 32.
    csv += std::to_string(static_cast<std::int32_t>(word(i * 16))) + "," +
           std::to_string(static_cast<std::int32_t>(word(i * 16 + 4))) + "," +
           std::to_string(i == 0 ? 0 : pressure[i]) + "," +
           std::to_string(static_cast<std::int32_t>(word(i * 16 + 12) - word(12))) + "\r\n";
  }
  return csv;
}

}  // namespace

// Checks one exported signature: the .sdb must equal the blob byte for byte, load as points and
// match the blob at 100 percent; the .csv must equal the text worked out above.
void ExpectExported(const std::filesystem::path& out, const std::string& stem,
                    const std::vector<std::uint8_t>& made, std::optional<int> morePointsThan) {
  SCOPED_TRACE(stem);
  auto sdb = testsupport::ReadFile(out / (stem + ".sdb"));
  EXPECT_EQ(sdb, made);
  CRawData analyser(1, nullptr);
  const auto points = analyser.ParseBlob(sdb);
  ASSERT_TRUE(points);
  EXPECT_EQ(analyser.LoadPoints(*points, true), S_OK);
  if (morePointsThan) {
    EXPECT_GT(analyser.GetCount(), *morePointsThan);
  }
  components::ComPtr<components::IComparison> comparison;
  ASSERT_EQ(components::CreateInstance(components::kClsidComparison, comparison), S_OK);
  // Starts at a value that cannot pass, so a comparison that succeeds without setting it is
  // noticed.
  std::int32_t percent = -1;
  ASSERT_EQ(comparison->SetReferenceSignData(made), S_OK);
  ASSERT_EQ(comparison->CompareSignData(sdb, &percent), S_OK);
  EXPECT_EQ(percent, 100);

  const auto csv = testsupport::ReadFile(out / (stem + ".csv"));
  EXPECT_EQ(std::string(csv.begin(), csv.end()), ExpectedCsv(made));

  std::string output;
  // The script reads the .iso file against the exported .sdb, and its output is shown if it exits
  // with anything but 0.
  EXPECT_EQ(
      testsupport::RunFixtureScript(
          "read_iso_19794_7.py",
          {(out / (stem + ".iso")).string(), "--blob", (out / (stem + ".sdb")).string()}, &output),
      0)
      << output;
}

}  // namespace verifiertest
