// Dokmora's workflows on files that real tools wrote (tests/fixtures/make_real_tool_pdfs.py).
//
// A document whose catalog says /AcroForm null, as mutool writes it after signing (an update by
// mutool run, a file rewritten whole by mutool clean): a null is an absent form, and the
// signature's widget is still on its page. Opening it, checking it, showing and exporting its
// signature data each name that signature, as pdfsig lists it; none passes it over, calls it
// removed or ends in an error.
//
// A field named with 4 MiB of text: every message names it shortened.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "tests/support/test_support.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/integrity_fixtures.h"
#include "verify/shown_text.h"

namespace {

using namespace verifiertest;

const std::filesystem::path& Folder() {
  return RealToolDir();
}

std::map<std::string, std::string> Facts(const std::string& name) {
  return FixtureFacts(Folder() / (name + ".txt"));
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class NullForm : public ::testing::TestWithParam<const char*> {};

TEST_P(NullForm, EveryWorkflowNamesTheSignature) {
  const std::string name = GetParam();
  const std::filesystem::path file = Folder() / (name + ".pdf");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  const auto facts = Facts(name);
  DialogHarness h("null-form-" + name,
                  {{"TrustFolder", QString::fromStdString((Folder() / "trust").string())}});
  ASSERT_TRUE(h.Init());
  h.Open(file);
  ASSERT_TRUE(h.dlg().documentLoaded());
  EXPECT_TRUE(h.messages().empty()) << h.messages().front();

  // The check: the field's own verdict comes first, and nothing says it was removed.
  h.prompts.clear();
  h.dlg().OnCheckIntegrity();
  std::vector<std::string> shown = h.messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(Has(shown[0], "Signature field: Signature1")) << shown[0];
  for (const std::string& message : shown) {
    EXPECT_FALSE(Has(message, "S I G N A T U R E   R E M O V E D")) << message;
    EXPECT_NE(message, Text(2049));
  }
  if (name == "acroform-null-update") {
    // Valid for what it covers: the revision that ends where pdfsig's signed ranges end.
    EXPECT_TRUE(Has(shown[0], "C H A N G E D   A F T E R   S I G N I N G")) << shown[0];
    EXPECT_TRUE(Has(shown[0], "revision 2 of " + facts.at("revisions"))) << shown[0];
  } else {
    // Rewritten whole: the ranges name bytes the file no longer holds.
    EXPECT_TRUE(Has(shown[0], "I N V A L I D")) << shown[0];
  }

  // Show and export find the signature field and name it (it carries no biometric data).
  h.prompts.clear();
  h.dlg().OnShowSignatureData();
  shown = h.messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], Text(2054, {"Signature1"}));

  h.prompts.clear();
  h.prompts.AnswerFolder((h.dir / "export").string());
  std::filesystem::create_directories(h.dir / "export");
  h.dlg().OnExportSignatureData();
  shown = h.messages();
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(Has(shown[0], "Signature1")) << shown[0];
}

TEST(LongFieldName, EveryMessageNamesItShortened) {
  const std::filesystem::path file = Folder() / "long-title-update.pdf";
  const std::string title = Facts("long-title-update").at("title");
  ASSERT_EQ(title.size(), std::string("Signature ").size() + (std::size_t{4} << 20));
  const std::string shown = ShownText(title);
  ASSERT_EQ(shown, title.substr(0, kMostShownCharacters) + "\xE2\x80\xA6");
  DialogHarness h("long-field-name",
                  {{"TrustFolder", QString::fromStdString((Folder() / "trust").string())}});
  ASSERT_TRUE(h.Init());
  h.Open(file);
  ASSERT_TRUE(h.dlg().documentLoaded());

  h.prompts.clear();
  h.dlg().OnCheckIntegrity();
  std::vector<std::string> messages = h.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(Has(messages[0], "Signature field: " + shown + "\n")) << messages[0].substr(0, 400);
  for (const std::string& message : messages) EXPECT_LT(message.size(), std::size_t{8192});

  h.prompts.clear();
  h.dlg().OnShowSignatureData();
  messages = h.messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages[0], Text(2054, {shown}));
}

INSTANTIATE_TEST_SUITE_P(MutoolWrites, NullForm,
                         ::testing::Values("acroform-null-update", "acroform-null-clean"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
