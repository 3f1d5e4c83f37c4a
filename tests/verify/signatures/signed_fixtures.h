#pragma once
// The signed PDFs of tests/fixtures/make_signed_pdfs.py (and of make_changed_pdfs.py and
// make_x509_signatures.py), made once per test program into its own folder of the build's
// fixture folder.

#include <filesystem>
#include <map>
#include <string>

namespace verifytest {

struct SignedFixture {
  std::filesystem::path file;
  std::string kind;
  std::u16string dictionary;         // as the PDF library renders it; empty for pdfsig's own
  std::string sha1, sha256, sha512;  // of the signed ranges, upper-case hex; empty if none
};

struct SignedFixtures {
  std::filesystem::path folder;
  std::filesystem::path trustFolder;  // holds the test root certificate
  std::map<std::string, SignedFixture> byName;
  bool ok = false;
  std::string error;
};

// Makes the fixtures into <fixture dir>/<folderName> on the first call; later calls return the
// same set.
const SignedFixtures& GetSignedFixtures(const std::string& folderName);

// The same for tests/fixtures/make_changed_pdfs.py: documents changed after signing and
// ranges of odd shapes (no digests; `kind` "cms", or "pdfsig" without a dictionary).
const SignedFixtures& GetChangedFixtures(const std::string& folderName);

// The same for tests/fixtures/make_x509_signatures.py: adbe.x509.rsa_sha1 signatures with
// their certificates in /Cert and no /Certsize (`kind` "x509").
const SignedFixtures& GetX509Fixtures(const std::string& folderName);

}  // namespace verifytest
