// Every dialog of both programs, in English and in German, opened offscreen as a user meets it
// (filled with the data it shows): each text fits its control, lies inside the dialog and
// overlaps no other (text_fit.h). The dialogs lay their templates out in units of their own
// font, so this holds whatever font Qt finds on the machine. Also: message boxes speak the
// program's language.

#include "tests/dialogs/text_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/analyze/signature_analyze_dlg.h"
#include "analyzer/dynamic_dlg.h"
#include "analyzer/file_export_dialog.h"
#include "analyzer/orbitrace_app.h"
#include "analyzer/orbitrace_dlg.h"
#include "glview/opengl_wnd.h"
#include "graph/graph_dlg.h"
#include "graph/verifier_graph_dlg.h"
#include "platform/controls/qt_prompts.h"
#include "platform/controls/qt_translations.h"
#include "platform/winapi/prompts.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"
#include "verifier/about_dlg.h"
#include "verifier/dokmora_dlg.h"
#include "verifier/pad_security_dlg.h"
#include "verifier/private_key_dialog.h"
#include "verifier/select_certificate_dlg.h"
#include "verifier/signature_viewing.h"
#include "verifier/verify_contant_signing_dlg.h"
#include "verify/dokmora_strings.h"
#include "verify/keys/pad_block.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

// The language of a test case, as gtest names it.
void PrintTo(Language language, std::ostream* out) {
  *out << (language == Language::German ? "German" : "English");
}

extern const char kOrbitraceStrings[];
extern const std::size_t kOrbitraceStringsSize;

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "dialog_text_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    // Offscreen there may be no OpenGL: the analyser's views say so here, not in a message box.
    COpenGLWnd::SetMessageSink([](const QString&) {});
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

enum class Program { kDokmora, kOrbitrace };

void Speak(Program program, Language language) {
  ASSERT_TRUE(program == Program::kDokmora
                  ? InstallStringTable({kDokmoraStrings, kDokmoraStringsSize})
                  : InstallStringTable({kOrbitraceStrings, kOrbitraceStringsSize}));
  SetLanguage(language);
  InstallQtTranslations(language);
}

std::vector<std::uint8_t> Sample(const char* name) {
  return testsupport::ReadFile(fs::path(testpaths::kSourceDir) / "samples" / name);
}

// Shows a dialog as it is shown to the user and measures its texts.
QStringList Shown(QWidget& dialog) {
  dialog.show();
  QApplication::processEvents();
  QStringList problems = textfit::UnreadableTexts(dialog);
  dialog.hide();
  return problems;
}

// Measures the texts of the next modal dialog of type T that `run` opens, then closes it.
template <class T>
QStringList WhenModal(const std::function<void()>& run) {
  QStringList problems;
  bool seen = false;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      timer.stop();
      seen = true;
      problems = textfit::UnreadableTexts(*dialog);
      dialog->reject();
    }
  });
  timer.start();
  run();
  timer.stop();
  if (!seen) problems << QStringLiteral("the dialog did not open");
  return problems;
}

// What the verifier's dialogs show: the bundled sample's signature and the texts the sample
// document gives, and a pad's security record as the pad library reports it.
dokmora::SignatureTexts SampleTexts() {
  return {"ondrevik signo 8.2", "D:20261216163113+00'00'", "ondrevik Lorrin Pad", "4711", "desk-07",
          "Anna Example"};
}

PadSecurityInfo PadRecord() {
  PadSecurityInfo info;
  info.present = true;
  info.securityMode = u"COMBINATION";
  info.hash1Stored = info.hash1Computed = u"0A1B";
  info.hash2Status = S_OK;
  info.hash2 = u"2C3D";
  info.padSignatureExtent = 4;
  info.signer = u"Corvel Pad 4711";
  info.padCertificateCheck = PadCertificateCheck::kTrusted;
  info.serial = u"4711";
  info.firmware = u"2.17";
  // The longest of the key origins the pad library reports.
  for (std::uint32_t id = 2065; id <= 2068; ++id) {
    const std::u16string origin = Utf8ToUtf16(LoadString(id));
    if (origin.size() > info.keySource.size()) info.keySource = origin;
  }
  info.rsaScheme = u"PSS";
  info.hash1Algorithm = u"SHA256";
  info.timestamp = FormatPadTimestamp(1718103845);
  info.deviceOptions = 0x00A5;  // four options off: four lines
  info.contentLength = 100;
  return info;
}

class NoGraphOwner : public IVerifierGraphOwner {
 public:
  bool HoldsGraphDialog(const CVerifierGraphDlg*) const override { return false; }
  void ReleaseGraphDialog() override {}
  void EnableGraphButton(bool) override {}
};

// ---- The verifier's dialogs --------------------------------------------------------------

QStringList DokmoraMainWindow() {
  testsupport::ScratchDir scratch("text_fit_main");
  testsupport::ScriptedPrompts prompts;
  dokmora::CDokmoraDlg dialog(prompts, QString::fromStdString((scratch / "profile.ini").string()),
                              QString());
  return Shown(dialog);
}

QStringList AboutBox() {
  dokmora::CAboutDlg dialog;
  dialog.OnInitDialog();
  return Shown(dialog);
}

QStringList KeyDialog() {
  testsupport::ScratchDir scratch("text_fit_key");
  testsupport::ScriptedPrompts prompts;
  dokmora::CPrivateKeyAndPassword dialog(prompts, scratch / "certificates");
  dialog.SetKeyFile(QStringLiteral("/home/anna/keys/bio-recipient.p12"));
  return Shown(dialog);
}

QStringList CertificateList() {
  // As the key dialog opens it on a fresh installation: the store's folder, still empty.
  testsupport::ScratchDir scratch("text_fit_store");
  testsupport::ScriptedPrompts prompts;
  dokmora::CPrivateKeyAndPassword key(prompts, scratch / "certificates");
  return WhenModal<dokmora::CSelectCertificateDlg>(
      [&] { key.findChild<QPushButton*>(dokmora::kIdCertificateButton)->click(); });
}

QStringList ViewingDecrypted() {
  testsupport::ScriptedPrompts prompts;
  const PadSecurityInfo pad = PadRecord();
  dokmora::CSignatureViewing dialog(prompts, nullptr, Sample("signature-a.sdb"));
  dialog.texts = SampleTexts();
  dialog.titleName = QStringLiteral("Signature1");
  dialog.padSecurity = &pad;
  dialog.verdicts = {dokmora::HashVerdict::kValid, dokmora::HashVerdict::kValid};
  dialog.OnInitDialog();
  return Shown(dialog);
}

QStringList ViewingNotDecrypted() {
  testsupport::ScriptedPrompts prompts;
  dokmora::CSignatureViewing dialog(prompts, nullptr, {});
  dialog.texts = SampleTexts();
  dialog.titleName = QStringLiteral("Signature1");
  dialog.verdicts = {dokmora::HashVerdict::kInvalid, dokmora::HashVerdict::kNotApplicable};
  dialog.OnInitDialog();
  return Shown(dialog);
}

QStringList PadSecurity() {
  testsupport::ScriptedPrompts prompts;
  const PadSecurityInfo pad = PadRecord();
  dokmora::CRSAPadSecurityDlg dialog(prompts, nullptr);
  dialog.padSecurity = &pad;
  dialog.fieldName = QStringLiteral("Signature1");
  dialog.OnInitDialog();
  return Shown(dialog);
}

QStringList ContentSigningResult() {
  testsupport::ScriptedPrompts prompts;
  dokmora::CVerifyContantSigningDlg dialog(prompts);
  dialog.resultText = QStringLiteral("--- VALID ---\n\nSHA256 0A1B2C3D");
  dialog.padId = QStringLiteral("4711");
  dialog.padModel = QStringLiteral("ondrevik Lorrin Pad");
  dialog.signTime = QStringLiteral("2024-06-11 11:04:05");
  dialog.rsaScheme = QStringLiteral("PSS");
  dialog.docAlgorithm = QStringLiteral("SHA256");
  dialog.hash2Status = 0;
  dialog.verdict = ContentSigningVerdict::kValid;
  dialog.revisionLength = 100;
  dialog.OnInitDialog();
  return Shown(dialog);
}

QStringList VerifierGraph() {
  NoGraphOwner owner;
  CVerifierGraphDlg dialog(nullptr, &owner);
  dialog.Create();
  dialog.name = "Signature1";
  dialog.SetSignData(Sample("signature-a.sdb"));
  dialog.UpdateGraphs();
  return Shown(dialog);
}

// ---- The analyser's dialogs --------------------------------------------------------------

// The main dialog started on the sample, as the program starts it, then `command`; `window`
// picks the dialog to measure.
QStringList Orbitrace(const std::function<void(COrbitraceDlg&)>& command,
                      const std::function<QWidget*(COrbitraceDlg&)>& window) {
  // The file is named from the current folder, as on a command line, so the side's read-only
  // description holds a path of the same length wherever the tests run.
  testsupport::ScratchDir scratch("text_fit_orbitrace");
  fs::copy_file(fs::path(testpaths::kSourceDir) / "samples" / "signature-a.sdb",
                scratch / "signature.sdb");
  const QString previousFolder = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(scratch.path().string()));
  struct Back {
    QString folder;
    ~Back() { QDir::setCurrent(folder); }
  } back{previousFolder};
  std::string commandLineFile = COrbitraceApp::FilterCommandLineFile("signature.sdb");
  testsupport::ScriptedPrompts prompts;
  COrbitraceDlg dialog(nullptr, &commandLineFile, prompts);
  if (!dialog.OnInitDialog()) return {QStringLiteral("the main dialog did not start")};
  dialog.show();
  QApplication::processEvents();
  command(dialog);
  QWidget* shown = window(dialog);
  if (shown == nullptr) return {QStringLiteral("the dialog did not open")};
  return Shown(*shown);
}

QStringList OrbitraceMain() {
  return Orbitrace([](COrbitraceDlg&) {}, [](COrbitraceDlg& d) -> QWidget* { return &d; });
}

QStringList OrbitraceGraph() {
  return Orbitrace([](COrbitraceDlg& d) { d.OnBnClickedVelocityPressure(); },
                   [](COrbitraceDlg& d) -> QWidget* { return d.GraphDialog(); });
}

QStringList OrbitraceAnalyze() {
  return Orbitrace([](COrbitraceDlg& d) { d.OnBnClickedAnalyze(); },
                   [](COrbitraceDlg& d) -> QWidget* { return d.AnalyzeDialog(); });
}

QStringList OrbitraceDynamics() {
  return Orbitrace([](COrbitraceDlg& d) { d.OnBnClickedVisualize(); },
                   [](COrbitraceDlg& d) -> QWidget* { return d.DynamicDialog(); });
}

QStringList FileExport() {
  CFileExportDialog dialog("Export", "Text (*.txt)|Sign data (*.sdb)", "signature.sdb");
  return Shown(dialog);
}

struct DialogCase {
  const char* name;
  Program program;
  QStringList (*open)();
};

const DialogCase kDialogs[] = {
    {"DokmoraMainWindow", Program::kDokmora, DokmoraMainWindow},
    {"AboutBox", Program::kDokmora, AboutBox},
    {"KeyDialog", Program::kDokmora, KeyDialog},
    {"CertificateList", Program::kDokmora, CertificateList},
    {"ViewingDecrypted", Program::kDokmora, ViewingDecrypted},
    {"ViewingNotDecrypted", Program::kDokmora, ViewingNotDecrypted},
    {"PadSecurity", Program::kDokmora, PadSecurity},
    {"ContentSigningResult", Program::kDokmora, ContentSigningResult},
    {"VerifierGraph", Program::kDokmora, VerifierGraph},
    {"OrbitraceMain", Program::kOrbitrace, OrbitraceMain},
    {"OrbitraceGraph", Program::kOrbitrace, OrbitraceGraph},
    {"OrbitraceAnalyze", Program::kOrbitrace, OrbitraceAnalyze},
    {"OrbitraceDynamics", Program::kOrbitrace, OrbitraceDynamics},
    {"FileExport", Program::kOrbitrace, FileExport},
};

void PrintTo(const DialogCase& dialog, std::ostream* out) {
  *out << dialog.name;
}

class DialogTexts : public ::testing::TestWithParam<std::tuple<DialogCase, Language>> {
 protected:
  void TearDown() override { Speak(Program::kDokmora, Language::English); }
};

TEST_P(DialogTexts, EveryTextFitsItsControl) {
  const auto& [dialog, language] = GetParam();
  Speak(dialog.program, language);
  const QStringList problems = dialog.open();
  EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothProgramsBothLanguages, DialogTexts,
                         ::testing::Combine(::testing::ValuesIn(kDialogs),
                                            ::testing::Values(Language::English, Language::German)),
                         [](const ::testing::TestParamInfo<DialogTexts::ParamType>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Language::German ? "German"
                                                                               : "English");
                         });

// Qt's own texts follow the program's language: a question's standard buttons among them.
TEST(QtTexts, AGermanQuestionAnswersJaOrNein) {
  Speak(Program::kDokmora, Language::German);
  QtPrompts prompts;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      for (QAbstractButton* button : box->buttons()) buttons << button->text().remove('&');
      box->button(QMessageBox::No)->click();
    }
  });
  EXPECT_EQ(prompts.ShowMessage("Weiter?", "Dokmora", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(buttons.join('/').toStdString(), "Ja/Nein");
  Speak(Program::kDokmora, Language::English);
}

}  // namespace
