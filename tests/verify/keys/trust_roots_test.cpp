// The system's roots as the trust check finds them: looked up by subject hash in an indexed
// folder (read only when a chain needs them), the bundle file when the folder is not indexed, and
// a bundle file of the user's own choice besides the folder. Certificates are made by the openssl
// command line; the folders are indexed by `openssl rehash`.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/crypto/trust.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::RunCommand;
using testsupport::ScratchDir;
using testsupport::ShellQuote;

// Sets or clears an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class TrustRoots : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string d = ShellQuote(dir.path().string()) + "/";
    const std::string commands =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj /CN=Folder\\ Root -keyout " +
        d + "root.key -out " + d +
        "root.pem && "
        "openssl req -newkey rsa:2048 -nodes -subj /CN=Leaf -keyout " +
        d + "leaf.key -out " + d +
        "leaf.csr && "
        "openssl x509 -req -days 365 -in " +
        d + "leaf.csr -CA " + d + "root.pem -CAkey " + d +
        "root.key -CAcreateserial -outform DER -out " + d + "leaf.der && mkdir " + d + "indexed " +
        d + "plain && cp " + d + "root.pem " + d + "indexed/ && cp " + d + "root.pem " + d +
        "plain/ && openssl rehash " + d + "indexed";
    ASSERT_EQ(RunCommand("(" + commands + ") >/dev/null 2>&1"), 0);
    leaf = testsupport::ReadFile(dir / "leaf.der");
  }

  bool Trusted() {
    crypto::TrustStore store{std::filesystem::path()};
    return store.Check(leaf, {}, std::nullopt).trusted;
  }

  ScratchDir dir{"trust_roots"};
  std::vector<std::uint8_t> leaf;
};

TEST_F(TrustRoots, FoundBySubjectHashInAnIndexedFolder) {
  ScopedEnv folder("SSL_CERT_DIR", (dir / "indexed").string());
  ScopedEnv file("SSL_CERT_FILE", std::nullopt);
  EXPECT_TRUE(Trusted());
}

TEST_F(TrustRoots, AFolderWithoutIndexIsNotSearched) {
  // Without hash links the folder cannot be searched; the system's bundle is read instead,
  // and it does not hold this root.
  ScopedEnv folder("SSL_CERT_DIR", (dir / "plain").string());
  ScopedEnv file("SSL_CERT_FILE", std::nullopt);
  EXPECT_FALSE(Trusted());
}

TEST_F(TrustRoots, ABundleOfTheUsersChoiceIsReadBesideTheFolder) {
  ScopedEnv folder("SSL_CERT_DIR", (dir / "plain").string());
  ScopedEnv file("SSL_CERT_FILE", (dir / "root.pem").string());
  EXPECT_TRUE(Trusted());
  ScopedEnv indexed("SSL_CERT_DIR", (dir / "indexed").string());
  EXPECT_TRUE(Trusted());
}

}  // namespace
