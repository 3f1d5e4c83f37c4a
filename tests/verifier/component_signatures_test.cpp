// The PDF signing component's stand-in over PDFs written by the fixture generator (its catalog
// entry object by object, once more rewritten by qpdf with object streams), the verifier's
// queries over it, and the decryption of an encrypted signature with each kind of key.

#include "verifier/core/component_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "platform/components/folvane/folvane.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/crypto/block_readings.h"
#include "platform/crypto/cert_store.h"
#include "platform/pdflib/component_signatures.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/source_fixtures.h"
#include "verifier/core/encrypted_signature.h"
#include "verifier/core/sign_data_block.h"
#include "verifier/core/signature_info.h"

namespace {

using namespace verifiertest;
using components::ComPtr;
using components::IFolvane;
using dokmora::DecryptOutcome;

ComPtr<IFolvane> Folvane() {
  ComPtr<IFolvane> folvane;
  EXPECT_EQ(components::CreateInstance(components::kClsidFolvane, folvane), S_OK);
  return folvane;
}

std::u16string PathOf(const std::string& name) {
  return SourceFile(name).u16string();
}

TEST(FolvaneComponent, ReadsTheCatalogEntryAsWrittenAndAsQpdfRewritesIt) {
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  const auto plain = testsupport::ReadFile(SourceFile("components-plain.sdb"));
  for (const char* file : {"components.pdf", "components-objstm.pdf"}) {
    SCOPED_TRACE(file);
    const std::u16string path = PathOf(file);
    std::int32_t count = -1;
    ASSERT_EQ(folvane->GetSignatureCount(path, &count), S_OK);
    EXPECT_EQ(count, 3);

    std::vector<std::uint8_t> data;
    std::int32_t value = -1;
    ASSERT_EQ(folvane->GetSignData(path, 0, &data, &value), S_OK);
    EXPECT_EQ(data, plain);
    EXPECT_EQ(value, -1);
    ASSERT_EQ(folvane->GetSignData(path, 2, &data, &value), S_OK);
    EXPECT_EQ(data, std::vector<std::uint8_t>(plain.begin(), plain.begin() + 30));
    EXPECT_EQ(folvane->GetSignData(path, 3, &data, &value), E_INVALIDARG);
    EXPECT_EQ(folvane->GetSignData(path, -1, &data, &value), E_INVALIDARG);

    // The place in the view's coordinates; the third page is turned by 90 degrees.
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      std::int32_t page = -1;
      Rect32 r;
      ASSERT_EQ(
          folvane->GetSignDataAndPlace(path, i, &data, &page, &r.left, &r.top, &r.right, &r.bottom),
          S_OK);
      EXPECT_EQ(page, ManifestNumber("components." + std::to_string(i) + ".page"));
      EXPECT_EQ(r, ManifestRect("components." + std::to_string(i) + ".rect"));
    }

    // SIGNATURE_INFO is UTF-8: the name keeps its umlaut and sharp s.
    std::optional<std::u16string> info;
    ASSERT_EQ(folvane->GetSignatureInfo(path, &info, 0, &value), S_OK);
    ASSERT_TRUE(info);
    dokmora::SignatureInfoTexts texts;
    EXPECT_EQ(dokmora::ParseSignatureInfo(*info, texts), S_OK);
    EXPECT_EQ(texts.user, u"J\u00FCrgen Wei\u00DF");
    EXPECT_EQ(texts.padModel, u"ondrevik Corvel Pad");
    info = u"stale";
    ASSERT_EQ(folvane->GetSignatureInfo(path, &info, 2, &value), S_OK);
    EXPECT_FALSE(info) << "no /Info: a null text";
  }
}

TEST(FolvaneComponent, OddEntriesUnknownVersionsAndFilesThatAreNoPdf) {
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  std::int32_t count = -1;
  // Two entries that are no signatures are skipped; one stream does not decode.
  const std::u16string odd = PathOf("components-odd.pdf");
  ASSERT_EQ(folvane->GetSignatureCount(odd, &count), S_OK);
  EXPECT_EQ(count, 2);
  std::vector<std::uint8_t> data;
  std::int32_t value = 0, page = -1, l = 1, t = 1, r = 1, b = 1;
  EXPECT_EQ(folvane->GetSignData(odd, 0, &data, &value), E_FAIL);
  ASSERT_EQ(folvane->GetSignDataAndPlace(odd, 1, &data, &page, &l, &t, &r, &b), S_OK);
  EXPECT_EQ(data, testsupport::ReadFile(SourceFile("components-plain.sdb")));
  EXPECT_EQ(page, 0) << "no /P: no place";
  EXPECT_EQ(l | t | r | b, 0);
  std::optional<std::u16string> info;
  ASSERT_EQ(folvane->GetSignatureInfo(odd, &info, 1, &value), S_OK);
  dokmora::SignatureInfoTexts texts;
  texts.user = u"preset";
  EXPECT_EQ(dokmora::ParseSignatureInfo(info.value_or(u""), texts), E_FAIL);
  EXPECT_EQ(texts.user, u"preset") << "not well-formed: nothing changes";

  for (const std::filesystem::path& none :
       {SourceFile("components-version2.pdf"), SourceFile("tiff-plain.tif"),
        Document("signed-one.pdf")}) {
    SCOPED_TRACE(none.string());
    count = -1;
    EXPECT_EQ(folvane->GetSignatureCount(none.u16string(), &count), S_OK);
    EXPECT_EQ(count, 0);
  }
  testsupport::ScratchDir dir("folvane-odd");
  for (const std::filesystem::path& bad :
       {dir / "missing.pdf", Document("garbage.pdf"), dir.path()}) {
    EXPECT_EQ(folvane->GetSignatureCount(bad.u16string(), &count), E_FAIL) << bad;
  }
  EXPECT_EQ(folvane->GetSignatureCount(odd, nullptr), E_POINTER);
}

TEST(FolvaneComponent, AnswersForTheFileAsItIsNow) {
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  testsupport::ScratchDir dir("folvane-changing");
  const std::filesystem::path file = dir / "doc.pdf";
  std::filesystem::copy_file(SourceFile("components.pdf"), file);
  std::int32_t count = -1;
  ASSERT_EQ(folvane->GetSignatureCount(file.u16string(), &count), S_OK);
  EXPECT_EQ(count, 3);
  // Written over in place, and replaced by another file under the same name.
  std::filesystem::copy_file(SourceFile("components-version2.pdf"), file,
                             std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(folvane->GetSignatureCount(file.u16string(), &count), S_OK);
  EXPECT_EQ(count, 0);
  std::filesystem::copy_file(SourceFile("components-odd.pdf"), dir / "other.pdf");
  std::filesystem::rename(dir / "other.pdf", file);
  ASSERT_EQ(folvane->GetSignatureCount(file.u16string(), &count), S_OK);
  EXPECT_EQ(count, 2);
  std::filesystem::remove(file);
  EXPECT_EQ(folvane->GetSignatureCount(file.u16string(), &count), E_FAIL);
}

TEST(ComponentQueries, CountAndFetchByKind) {
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  const std::u16string path = PathOf("components.pdf");
  // Plain, encrypted, and a 30-byte block that counts as plain.
  EXPECT_EQ(dokmora::CountComponentSignatures(folvane.get(), path, true), 1);
  EXPECT_EQ(dokmora::CountComponentSignatures(folvane.get(), path, false), 2);
  EXPECT_EQ(dokmora::CountComponentSignatures(folvane.get(), u"a.p", false), -2);
  EXPECT_EQ(dokmora::CountComponentSignatures(nullptr, path, false), -3);
  EXPECT_EQ(dokmora::CountComponentSignatures(folvane.get(), PathOf("components-odd.pdf"), false),
            -4);

  int page = 0;
  Rect32 rect{1, 2, 3, 4};
  EXPECT_EQ(dokmora::GetComponentSignature(folvane.get(), path, 1, page, &rect), 1);
  EXPECT_EQ(page, 2);
  EXPECT_EQ(rect, ManifestRect("components.1.rect"));
  // The second encrypted ordinal walks on to the 30-byte block, whose header words are missing.
  EXPECT_EQ(dokmora::GetComponentSignature(folvane.get(), path, 2, page, &rect), -3);
  EXPECT_EQ(page, -1);
  EXPECT_EQ(dokmora::GetComponentSignature(folvane.get(), path, 0, page, &rect), -7);
  EXPECT_EQ(rect, Rect32{});
  EXPECT_EQ(dokmora::GetComponentSignature(folvane.get(), path, 1, page, nullptr), -6);
  EXPECT_EQ(dokmora::GetComponentSignature(nullptr, path, 1, page, &rect), -3);
  EXPECT_EQ(dokmora::GetComponentSignature(folvane.get(), PathOf("components-version2.pdf"), 1,
                                           page, &rect),
            0);

  std::vector<std::uint8_t> bytes;
  std::uint32_t deviceType = 0, version = 0;
  ASSERT_EQ(
      dokmora::GetEncryptedComponentSignature(folvane.get(), path, 1, &bytes, deviceType, &version),
      1);
  std::vector<std::uint8_t> block;
  std::int32_t value = -1;
  ASSERT_EQ(folvane->GetSignData(path, 1, &block, &value), S_OK);
  EXPECT_EQ(bytes, std::vector<std::uint8_t>(block.begin() + 28, block.end()));
  EXPECT_EQ(deviceType, 101u);
  EXPECT_EQ(version, 10u);
  EXPECT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), path, 2, &bytes, deviceType),
            -3);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), path, 0, &bytes, deviceType),
            -7);
  EXPECT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), path, 1, nullptr, deviceType),
            -6);
}

// The encrypted block of components.pdf and of components-pad.pdf.
struct Encrypted {
  std::uint32_t version = 0;
  std::vector<std::uint8_t> bytes;
};

Encrypted EncryptedOf(const std::string& file) {
  auto folvane = Folvane();
  Encrypted out;
  std::uint32_t deviceType = 0;
  EXPECT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), PathOf(file), 1, &out.bytes,
                                                    deviceType, &out.version),
            1);
  return out;
}

TEST(EncryptedSignatures, DecryptWithEachKindOfKey) {
  const Encrypted rsa = EncryptedOf("components.pdf");
  const Encrypted pad = EncryptedOf("components-pad.pdf");
  ASSERT_EQ(pad.version, 11u);
  const auto secret = testsupport::ReadFile(SourceFile("components-secret.sdb"));
  const auto padBlob = testsupport::ReadFile(SourceFile("components-pad.sdb"));
  const auto store = crypto::CertificateStore::Open(KeyDir() / "store");
  const auto storeCertificate = store.FindBySubject(u"Bio Recipient 2048");
  ASSERT_TRUE(storeCertificate) << "the store holds the rsa2048 certificate with its key";

  struct Case {
    const char* name;
    const Encrypted* block;
    dokmora::SignatureKey key;
    DecryptOutcome outcome;
    const std::vector<std::uint8_t>* expected;
  };
  const std::u16string p12 = (KeyDir() / "modern.p12").u16string();
  const std::u16string pem = (KeyDir() / "rsa2048.pem").u16string();
  const std::u16string keyFile = (KeyDir() / "rsa2048.key").u16string();
  const std::u16string other = (KeyDir() / "rsa1024.pem").u16string();
  const std::u16string otherP12 = (KeyDir() / "rsa1024.p12").u16string();
  const std::u16string garbage = (KeyDir() / "garbage.key").u16string();
  const Case cases[] = {
      {"pkcs12", &rsa, {nullptr, p12, u"secret"}, DecryptOutcome::kDecrypted, &secret},
      {"pem", &rsa, {nullptr, pem, u""}, DecryptOutcome::kDecrypted, &secret},
      {"key", &rsa, {nullptr, keyFile, u""}, DecryptOutcome::kDecrypted, &secret},
      {"store", &rsa, {&*storeCertificate, u"", u""}, DecryptOutcome::kDecrypted, &secret},
      {"other key", &rsa, {nullptr, other, u""}, DecryptOutcome::kKeyDoesNotMatch, nullptr},
      {"other pkcs12",
       &rsa,
       {nullptr, otherP12, u"secret"},
       DecryptOutcome::kKeyDoesNotMatch,
       nullptr},
      {"no key", &rsa, {nullptr, u"C:\\", u""}, DecryptOutcome::kNoKey, nullptr},
      {"garbage", &rsa, {nullptr, garbage, u""}, DecryptOutcome::kKeyUnreadable, nullptr},
      {"pad pkcs12", &pad, {nullptr, p12, u"secret"}, DecryptOutcome::kDecrypted, &padBlob},
      {"pad wrong password",
       &pad,
       {nullptr, p12, u"wrong"},
       DecryptOutcome::kKeyDoesNotMatch,
       nullptr},
      {"pad pem", &pad, {nullptr, pem, u""}, DecryptOutcome::kPadNeedsPkcs12, nullptr},
      {"pad store",
       &pad,
       {&*storeCertificate, u"", u""},
       DecryptOutcome::kPadNeedsKeyFile,
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> blob{1, 2, 3};
    EXPECT_EQ(dokmora::DecryptSignatureBlock(c.block->version, c.block->bytes, c.key, blob),
              c.outcome);
    if (c.expected) {
      EXPECT_EQ(blob, *c.expected);
    } else {
      EXPECT_TRUE(blob.empty());
      EXPECT_NE(dokmora::DecryptOutcomeText(c.outcome), 0u);
    }
  }
}

// A thousand signatures that all name one block of the largest size and one SIGNATURE_INFO of
// the largest size: each object is decoded once, and the signatures are read until their blocks
// (and their texts) together reach the document's budget; the rest cannot be fetched, whichever
// is asked for first.
TEST(FolvaneComponent, ADocumentIsReadWithinOneBudgetEachObjectDecodedOnce) {
  const auto path = HostileFile("shared-stream.pdf");
  const long long entries = HostileNumber("shared-stream.entries");
  const long long size = HostileNumber("shared-stream.size");
  const long long infoSize = HostileNumber("shared-stream.info");
  ASSERT_GT(size, 0);
  ASSERT_GT(infoSize, 0);
  const long long readable = std::min<long long>(
      entries, static_cast<long long>(pdflib::kMaxComponentSignDataTotal) / size);
  const long long readableInfo = std::min<long long>(
      entries, static_cast<long long>(pdflib::kMaxComponentInfoTotal) / infoSize);
  ASSERT_LT(readable, entries) << "the fixture's blocks pass the budget together";

  auto signatures = pdflib::ComponentSignatures::OpenFile(path.string());
  ASSERT_TRUE(signatures);
  ASSERT_EQ(signatures->Count(), entries);
  for (int i = 0; i < entries; ++i) {
    std::vector<std::uint8_t> bytes;
    const bool expected = i < readable;
    ASSERT_EQ(signatures->SignData(i, bytes) == pdflib::ComponentFetch::kOk, expected) << i;
    if (expected) {
      ASSERT_EQ(static_cast<long long>(bytes.size()), size) << i;
    }
    std::optional<std::string> info;
    const bool expectedInfo = i < readableInfo;
    ASSERT_EQ(signatures->Info(i, info) == pdflib::ComponentFetch::kOk, expectedInfo) << i;
    if (expectedInfo) {
      ASSERT_EQ(static_cast<long long>(info.value_or("").size()), infoSize) << i;
    }
  }
  EXPECT_EQ(static_cast<long long>(signatures->DecodedBytes()), size + infoSize);

  // The same outcome when the last signature is asked for first.
  auto fresh = pdflib::ComponentSignatures::OpenFile(path.string());
  ASSERT_TRUE(fresh);
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(fresh->SignData(static_cast<int>(entries) - 1, bytes),
            pdflib::ComponentFetch::kUnreadable);
  EXPECT_EQ(fresh->SignData(0, bytes), pdflib::ComponentFetch::kOk);

  // Through the component: the count stands, a signature past the budget fails, and the
  // verifier's count by kind stops there.
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  std::int32_t count = 0, value = -1;
  ASSERT_EQ(folvane->GetSignatureCount(path.u16string(), &count), S_OK);
  EXPECT_EQ(count, entries);
  EXPECT_EQ(folvane->GetSignData(path.u16string(), 0, &bytes, &value), S_OK);
  EXPECT_EQ(folvane->GetSignData(path.u16string(), count - 1, &bytes, &value), E_FAIL);
  EXPECT_EQ(dokmora::CountComponentSignatures(folvane.get(), path.u16string(), false), -4);
}

// One encrypted block of many RSA blocks, named by every signature of the document: with the
// document's readings, the first signature deciphers each distinct block (under a padding) once
// and every further signature deciphers none, with each kind of key.
TEST(EncryptedSignatures, BlocksSharedAcrossSignaturesAreDecipheredOnce) {
  auto folvane = Folvane();
  ASSERT_TRUE(folvane);
  const std::u16string path = HostileFile("shared-rsa.pdf").u16string();
  const auto blob = testsupport::ReadFile(HostileFile("shared-rsa.sdb"));
  const long long blocks = HostileNumber("shared-rsa.blocks");
  ASSERT_GT(blocks, 1);
  const auto store = crypto::CertificateStore::Open(KeyDir() / "store");
  const auto storeCertificate = store.FindBySubject(u"Bio Recipient 2048");
  ASSERT_TRUE(storeCertificate);
  const std::u16string p12 = (KeyDir() / "modern.p12").u16string();
  const std::u16string pem = (KeyDir() / "rsa2048.pem").u16string();
  const std::u16string keyFile = (KeyDir() / "rsa2048.key").u16string();
  const std::u16string other = (KeyDir() / "rsa1024.pem").u16string();
  struct Case {
    const char* name;
    dokmora::SignatureKey key;
  };
  const Case cases[] = {{"pkcs12", {nullptr, p12, u"secret"}},
                        {"pem", {nullptr, pem, u""}},
                        {"key", {nullptr, keyFile, u""}},
                        {"store", {&*storeCertificate, u"", u""}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crypto::BlockReadings readings;
    dokmora::SignatureKey key = c.key;
    key.readings = &readings;
    std::size_t afterFirst = 0;
    for (int n = 1; n <= 3; ++n) {
      Encrypted encrypted;
      std::uint32_t deviceType = 0;
      ASSERT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), path, n, &encrypted.bytes,
                                                        deviceType, &encrypted.version),
                1);
      std::vector<std::uint8_t> decrypted;
      ASSERT_EQ(dokmora::DecryptSignatureBlock(encrypted.version, encrypted.bytes, key, decrypted),
                DecryptOutcome::kDecrypted);
      EXPECT_EQ(decrypted, blob);
      if (n == 1) {
        afterFirst = readings.decipherments();
        EXPECT_GE(afterFirst, static_cast<std::size_t>(blocks));
        EXPECT_LE(afterFirst, 2 * static_cast<std::size_t>(blocks));
      } else {
        EXPECT_EQ(readings.decipherments(), afterFirst) << "signature " << n;
      }
    }
    // Another key does not use this key's readings; they are forgotten, and read again after.
    Encrypted encrypted;
    std::uint32_t deviceType = 0;
    ASSERT_EQ(dokmora::GetEncryptedComponentSignature(folvane.get(), path, 1, &encrypted.bytes,
                                                      deviceType, &encrypted.version),
              1);
    std::vector<std::uint8_t> decrypted;
    EXPECT_EQ(dokmora::DecryptSignatureBlock(encrypted.version, encrypted.bytes,
                                             {nullptr, other, u"", &readings}, decrypted),
              DecryptOutcome::kKeyDoesNotMatch);
    const std::size_t beforeAgain = readings.decipherments();
    EXPECT_EQ(dokmora::DecryptSignatureBlock(encrypted.version, encrypted.bytes, key, decrypted),
              DecryptOutcome::kDecrypted);
    EXPECT_EQ(decrypted, blob);
    EXPECT_GE(readings.decipherments() - beforeAgain, static_cast<std::size_t>(blocks));
  }
}

}  // namespace
