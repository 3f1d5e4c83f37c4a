// "Save revision..." driven as a user drives it, on generated documents
// (tests/fixtures/make_revision_documents.py): the save dialog opens in the document's folder
// and the user takes the name it proposes; the files written are compared byte for byte with
// the prefixes the generator noted. From the pad security dialog of a content signature whose
// pad signature does not hold, and from the content-signing result dialog for titles that the
// file system cannot take as they stand (2,000 characters, a NUL).

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <algorithm>

#include "tests/support/test_support.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/revision_fixtures.h"
#include "tests/verifier/workflow_log.h"
#include "tests/verify/keys/key_fixtures.h"
#include "verifier/core/signed_revision.h"
#include "verifier/pad_security_dlg.h"
#include "verifier/signature_viewing.h"
#include "verifier/verify_contant_signing_dlg.h"

namespace {

using namespace verifiertest;
namespace fs = std::filesystem;

// The save dialog answered as by a user who takes the proposed name where the dialog opens (in
// `fallback` when it names no folder); the paths chosen are noted in `chosen`.
void TakeTheProposal(HookedPrompts& prompts, const fs::path& fallback,
                     std::vector<std::string>& chosen) {
  prompts.onSaveFile = [fallback, &chosen](const FileDialogRequest& request) {
    std::string name = request.initialFileName;
    // The dialog adds its default extension to a name without one.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) name += "." + request.defaultExtension;
    const std::string folder =
        request.initialDirectory.empty() ? fallback.string() : request.initialDirectory;
    chosen.push_back(folder + "/" + name);
    return std::optional<std::string>(chosen.back());
  };
}

// The save-file requests shown.
std::vector<FileDialogRequest> SaveRequests(const testsupport::ScriptedPrompts& prompts) {
  std::vector<FileDialogRequest> requests;
  for (const auto& shown : prompts.shown()) {
    if (shown.kind == testsupport::ScriptedPrompts::Kind::SaveFile) requests.push_back(shown.file);
  }
  return requests;
}

// Whether `file` holds the first `length` bytes of `whole`, and nothing else.
::testing::AssertionResult HoldsPrefix(const fs::path& file, const std::vector<std::uint8_t>& whole,
                                       const std::string& length) {
  const std::size_t n = std::stoul(length);
  if (n > whole.size()) return ::testing::AssertionFailure() << "the document is too short";
  std::vector<std::uint8_t> bytes;
  try {
    bytes = testsupport::ReadFile(file);
  } catch (const std::exception&) {
    return ::testing::AssertionFailure() << file << " cannot be read";
  }
  if (bytes.size() != n || !std::equal(bytes.begin(), bytes.end(), whole.begin())) {
    return ::testing::AssertionFailure()
           << file << " holds " << bytes.size() << " bytes, not the first " << n;
  }
  return ::testing::AssertionSuccess();
}

// The longest file name the folder's file system takes, as the system's getconf tells it.
std::size_t NameMax(const fs::path& folder) {
  std::string output;
  if (testsupport::RunCommand("getconf NAME_MAX " + testsupport::ShellQuote(folder.string()),
                              &output) != 0) {
    return 255;
  }
  return std::stoul(output);
}

bool IsUtf8(const std::string& text) {
  return QString::fromUtf8(text).toUtf8().toStdString() == text;
}

TEST(RevisionSaving, APadSignatureThatDoesNotHoldStillSavesWhatTheRecordNamesAsSigned) {
  WorkflowHarness t("revision-pad", StoreSettings({}, keytest::KeyDir()));
  t.log.keyAnswers.push_back(KeyFile("modern.p12", "secret", keytest::KeyDir()));
  t.h.dlg().SetSignatureViewer(nullptr);  // the viewing dialog itself
  const fs::path document = t.h.Copy(RevisionDocument("cs-standard-tampered"));
  const auto facts = RevisionFacts("cs-standard-tampered");
  ASSERT_NE(facts.at("revisionLength"), facts.at("contentLength"));
  std::vector<std::string> chosen;
  TakeTheProposal(t.h.prompts, t.h.dir.path(), chosen);

  bool padShown = false, cross = false;
  WhenModal<dokmora::CSignatureViewing>([&](dokmora::CSignatureViewing& viewing) {
    QPushButton* padSecurity = viewing.findChild<QPushButton*>(dokmora::kIdPadSecurity);
    EXPECT_TRUE(padSecurity->isVisible());
    WhenModal<dokmora::CRSAPadSecurityDlg>([&](dokmora::CRSAPadSecurityDlg& pad) {
      padShown = true;
      cross = pad.findChild<QLabel*>(dokmora::kIdPadInvalidPicture)->isVisible();
      QPushButton* save = pad.findChild<QPushButton*>(dokmora::kIdSaveRevision);
      EXPECT_TRUE(save->isVisible());
      save->click();
      pad.findChild<QPushButton*>(dokmora::kIdPadClose)->click();
    });
    padSecurity->click();
    viewing.findChild<QPushButton*>(dokmora::kIdViewNext)->click();
  });
  ShowData(t.h, document);
  ASSERT_TRUE(padShown);
  EXPECT_TRUE(cross) << "the pad's signature does not hold";

  const auto requests = SaveRequests(t.h.prompts);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].initialDirectory, document.parent_path().string());
  ASSERT_EQ(chosen.size(), 1u);
  // The revision the signature covers under the revision's name, the document before signing
  // under the second name; nothing else under either.
  const auto whole = testsupport::ReadFile(document);
  const fs::path revision = chosen[0];
  EXPECT_TRUE(HoldsPrefix(revision, whole, facts.at("revisionLength")));
  EXPECT_TRUE(
      HoldsPrefix(dokmora::OriginalRevisionPath(revision), whole, facts.at("contentLength")));
}

TEST(RevisionSaving, TheProposedNameFitsTheFolderAndKeepsBothFilesApart) {
  for (const std::string name : {"cs-long-title", "cs-nul-title"}) {
    SCOPED_TRACE(name);
    DialogHarness h("revision-" + name);
    ASSERT_TRUE(h.Init());
    const fs::path document = h.Copy(RevisionDocument(name));
    const auto facts = RevisionFacts(name);
    std::vector<std::string> chosen;
    TakeTheProposal(h.prompts, h.dir.path(), chosen);
    h.Open(document);
    ASSERT_TRUE(h.dlg().hasContentSigning());
    h.prompts.clear();
    int results = 0;
    {
      ModalWatch<dokmora::CVerifyContantSigningDlg> watch(
          [&results](dokmora::CVerifyContantSigningDlg* dialog) {
            ++results;
            dialog->findChild<QPushButton*>(dokmora::kIdCrcSaveRevision)->click();
            dialog->findChild<QPushButton*>(dokmora::kIdCrcCancel)->click();
          });
      h.dlg().OnCheckIntegrity();
    }
    ASSERT_EQ(results, 1);

    // The dialog opens in the document's folder with a name that its file system takes.
    const auto requests = SaveRequests(h.prompts);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].initialDirectory, document.parent_path().string());
    EXPECT_EQ(requests[0].initialFileName.find('\0'), std::string::npos);
    EXPECT_TRUE(h.messages().empty()) << h.messages()[0];

    ASSERT_EQ(chosen.size(), 1u);
    const fs::path revision = chosen[0];
    const fs::path original = dokmora::OriginalRevisionPath(revision);
    const std::size_t nameMax = NameMax(document.parent_path());
    for (const fs::path& file : {revision, original}) {
      const std::string fileName = file.filename().string();
      EXPECT_LE(fileName.size(), nameMax) << fileName;
      EXPECT_TRUE(IsUtf8(fileName)) << fileName;
    }
    EXPECT_TRUE(original.filename().string().ends_with("_original.pdf"));
    if (name == "cs-long-title") {
      // Cut where the file system's limit lies, at most one character short of it.
      EXPECT_GT(original.filename().string().size() + 4, nameMax);
    }
    const auto whole = testsupport::ReadFile(document);
    EXPECT_TRUE(HoldsPrefix(revision, whole, facts.at("revisionLength")));
    EXPECT_TRUE(HoldsPrefix(original, whole, facts.at("contentLength")));
  }
}

}  // namespace
