// Signatures that do not hold, one for each cause the checks tell apart (tests/fixtures/
// make_invalid_signatures.py: pdfsig's mismatching ECDSA P-384 signature, openssl cms and ts
// signatures changed afterwards or taken apart): pdfsig does not call any of them valid, and
// fieldcheck reads each INVALID with its cause's reason as its note. The ECDSA control holds for
// both.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "platform/winapi/string_table.h"
#include "tests/support/invalid_signature_reasons.h"
#include "tests/support/test_support.h"
#include "verify/dokmora_strings.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder =
      testsupport::MadeFixtureFiles("invalid-signatures", "make_invalid_signatures.py");
  return folder;
}

std::map<std::string, std::string> Facts(const std::string& name) {
  return testsupport::ReadFacts(Folder() / (name + ".txt"));
}

// The string that says why, for each cause the generator names.
const std::map<std::string, std::uint32_t>& Reasons() {
  return testsupport::InvalidSignatureReasons();
}

// pdfsig's words after "Signature Validation: ", for the file's one signature.
std::string PdfsigValidation(const std::filesystem::path& file) {
  std::string output;
  RunCommand("pdfsig -nocert " + ShellQuote(file.string()) + " 2>/dev/null", &output);
  const std::string key = "Signature Validation: ";
  const std::size_t at = output.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return output.substr(from, output.find('\n', from) - from);
}

class InvalidSignature : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidSignature, FieldcheckSaysWhyAndPdfsigAgreesItDoesNotHold) {
  InstallStringTable({kDokmoraStrings, kDokmoraStringsSize});
  SetLanguage(Language::English);
  const std::string name = GetParam();
  const std::filesystem::path file = Folder() / (name + ".pdf");
  ASSERT_TRUE(std::filesystem::exists(file)) << file;
  const auto facts = Facts(name);
  const std::string cause = facts.at("cause");
  SCOPED_TRACE(cause + " (" + facts.at("made") + ")");

  const std::string pdfsig = PdfsigValidation(file);
  const testsupport::FieldcheckRun run =
      testsupport::RunFieldcheck(file, Folder() / "trust", testsupport::FieldcheckErrors::kDropped);
  std::vector<testsupport::FieldcheckRow> signatures;
  for (const testsupport::FieldcheckRow& row : run.rows) {
    if (row.verdict != "REMOVED") signatures.push_back(row);
  }
  ASSERT_EQ(signatures.size(), 1u) << run.output;
  const testsupport::FieldcheckRow& row = signatures.front();
  if (cause == "none") {
    EXPECT_EQ(pdfsig, "Signature is Valid.");
    EXPECT_EQ(row.verdict, "VALID") << row.line;
    return;
  }
  // pdfsig knows nothing of the maker's filter and judges the CMS signature under it.
  if (cause != "maker-filter") {
    EXPECT_NE(pdfsig, "Signature is Valid.");
  }
  if (cause == "digest-attribute") {
    EXPECT_EQ(pdfsig, "Digest Mismatch.");
  }
  EXPECT_EQ(row.verdict, "INVALID") << row.line;
  ASSERT_TRUE(Reasons().contains(cause)) << cause;
  // pdfsig's own signature stands on the page with no area: the note says that too.
  const std::string reason = LoadString(Reasons().at(cause));
  EXPECT_TRUE(row.note == reason || row.note == reason + " " + LoadString(2616)) << row.line;
}

const char* const kFiles[] = {"pdfsig-ecdsa-p384",
                              "cms-changed",
                              "cms-bad-signature",
                              "cms-truncated",
                              "cms-no-signer",
                              "cms-no-certificates",
                              "cms-unknown-digest",
                              "cms-no-message-digest",
                              "cms-noattr-rsa-changed",
                              "cms-noattr-ecdsa-changed",
                              "ecdsa-p384-valid",
                              "sha1-changed",
                              "sha1-short",
                              "timestamp-changed",
                              "x509-bad-certificate",
                              "empty-contents",
                              "maker-filter"};

std::string TestName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Causes, InvalidSignature, ::testing::ValuesIn(kFiles), TestName);

}  // namespace
