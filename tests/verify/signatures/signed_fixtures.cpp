/*
 * Runs a generator script into a folder emptied beforehand, then reads the manifest.tsv found
 * there into a map keyed by fixture name. The getters share this path and differ in the script
 * they name and in whether it also gets the secrets file. A failing script or an empty manifest
 * comes back through ok and error, so callers check ok before using byName.
 */
#include "tests/verify/signatures/signed_fixtures.h"

#include <fstream>
#include <sstream>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "verify/text_convert.h"

namespace verifytest {

namespace {

// Two digits make one byte, so "4a6" gives the single byte 0x4a and the odd last digit is dropped.
std::string HexToBytes(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

SignedFixtures Make(const std::string& folderName, const std::string& generator, bool withSecrets) {
  SignedFixtures fixtures;
  fixtures.folder = std::filesystem::path(testpaths::kFixtureDir) / folderName;
  fixtures.trustFolder = fixtures.folder / "trust";
  std::filesystem::remove_all(fixtures.folder);
  std::vector<std::string> arguments{fixtures.folder.string()};
  if (withSecrets) arguments.push_back(testpaths::kSecretsFile);
  std::string output;
  if (testsupport::RunFixtureScript(generator, arguments, &output) != 0) {
    fixtures.error = generator + " failed: " + output;
    return fixtures;
  }
  std::ifstream manifest(fixtures.folder / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> columns;
    std::stringstream split(line);
    std::string column;
    while (std::getline(split, column, '\t')) columns.push_back(column);
    // std::getline yields no column after a final tab, so a row ending in empty fields comes out
    // short; padding keeps the indexes below in range.
    columns.resize(7);
    SignedFixture& fixture = fixtures.byName[columns[0]];
    fixture.file = columns[1];
    fixture.kind = columns[2];
    fixture.dictionary = BytesToChars(HexToBytes(columns[3]));
    fixture.sha1 = columns[4];
    fixture.sha256 = columns[5];
    fixture.sha512 = columns[6];
  }
  fixtures.ok = !fixtures.byName.empty();
  if (!fixtures.ok) fixtures.error = "empty manifest";
  return fixtures;
}

}  // namespace

const SignedFixtures& GetSignedFixtures(const std::string& folderName) {
  // Initialised once, so the first call's folder name decides and a different one later has no
  // effect.
  static const SignedFixtures fixtures = Make(folderName, "make_signed_pdfs.py", true);
  return fixtures;
}

const SignedFixtures& GetChangedFixtures(const std::string& folderName) {
  static const SignedFixtures fixtures = Make(folderName, "make_changed_pdfs.py", false);
  return fixtures;
}

const SignedFixtures& GetX509Fixtures(const std::string& folderName) {
  static const SignedFixtures fixtures = Make(folderName, "make_x509_signatures.py", false);
  return fixtures;
}

}  // namespace verifytest
