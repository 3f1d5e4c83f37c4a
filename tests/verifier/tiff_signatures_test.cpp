// TIFF signatures: the texts beside each signature and the pad type names as tables, the page
// walk over the TIFF signing component's stand-in on a file written by the fixture generator,
// and the slot numbering over a scripted component.

#include "verifier/core/tiff_signatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/components/grennix/grennix.h"
#include "platform/components/grennix/tiff_container.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/source_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verifier/core/encrypted_signature.h"
#include "verifier/core/tiff_signature_texts.h"

namespace {

using namespace verifiertest;
using Bytes = std::vector<std::uint8_t>;

TEST(TiffTexts, PadTypeNames) {
  verifytest::InstallDokmoraStrings();
  struct Case {
    const char16_t* code;
    const char16_t* name;
  };
  const Case cases[] = {
      {u"1", u"EP1"},
      {u"6", u"SigLite1X5"},
      {u"12", u"SigGemLiteLCD1X5SE"},
      {u"29", u"Corvel"},
      {u"35", u"WACOM STU-5xx"},
      {u"40", u"Pesko FTDI"},
      {u"41", u"Unknown"},
      {u"0", u"Unknown"},
      {u"abc", u"Unknown"},
      {u"", u"Unknown"},
      {u"-1", u"Unknown"},
      {u"07", u"SigLiteLCD1X5"},
      {u"4294967297", u"Unknown"},
      // Decimal text as the system reads it: white space before, a sign, anything after.
      {u" 7", u"SigLiteLCD1X5"},
      {u"\t29", u"Corvel"},
      {u"+29", u"Corvel"},
      {u"3 ", u"Tablet PC"},
      {u"3x", u"Tablet PC"},
      {u" ", u"Unknown"}};
  for (const Case& c : cases) EXPECT_EQ(dokmora::PadTypeName(c.code), c.name);
}

TEST(TiffTexts, IdentificationAndSigner) {
  verifytest::InstallDokmoraStrings();
  struct Case {
    const char16_t* text;
    const char16_t* padId;
    const char16_t* time;
    const char16_t* padTypeName;
  };
  const Case cases[] = {
      {u"ID7|230115143005|29", u"ID7", u"15.01.2023 14:30:05 GMT", u"Corvel"},
      {u"ID7|23011514300|29", u"ID7", u"", u"Corvel"},   // eleven digits: no time
      {u"ID7|2301151430x5|29", u"ID7", u"", u"Corvel"},  // a field without a number
      {u"ID7| 3 115 43005|29", u"ID7", u"15.01.2003 04:30:05 GMT", u"Corvel"},  // blanks first
      {u"ID7|23011514301x|29", u"ID7", u"15.01.2023 14:30:01 GMT", u"Corvel"},  // digit, then x
      {u"ID7|230115143005", u"ID7", u"", u""},                                  // one bar only
      {u"|230115143005|29", u"", u"", u""},                                     // bar at the start
      {u"ID7|230115143005|3", u"ID7", u"15.01.2023 14:30:05 GMT", u"Tablet PC"},
      {u"ID7|230115143005|29|12345678901234567890123456789012", u"", u"", u""},  // over 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    dokmora::TiffIdentification id;
    id.time = u"old";
    dokmora::ParseIdentification(c.text, id);
    EXPECT_EQ(id.padId, c.padId);
    EXPECT_EQ(id.time, c.time);
    EXPECT_EQ(id.padTypeName, c.padTypeName);
  }
  dokmora::TiffUserAndMachine signer;
  EXPECT_TRUE(dokmora::ParseUserAndMachine(u"anna           desk-07        ", signer));
  EXPECT_EQ(signer.user, u"anna");
  EXPECT_EQ(signer.machine, u"desk-07");
  EXPECT_TRUE(dokmora::ParseUserAndMachine(u"a very long user nameXmachine-name-is-long", signer));
  EXPECT_EQ(signer.user, u"a very long use");
  EXPECT_EQ(signer.machine, u"ne-name-is-long");
  signer = {u"kept", u"kept"};
  EXPECT_FALSE(dokmora::ParseUserAndMachine(std::u16string(29, u'x'), signer));
  EXPECT_EQ(signer.user, u"kept");
}

components::ComPtr<components::IGrennix> Grennix() {
  components::ComPtr<components::IGrennix> grennix;
  EXPECT_EQ(components::CreateInstance(components::kClsidGrennix, grennix), S_OK);
  return grennix;
}

TEST(TiffSignatures, WalkTwoPagesWithHexTextBlocks) {
  verifytest::InstallDokmoraStrings();
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  const Bytes file = testsupport::ReadFile(SourceFile("tiff-signatures.tif"));
  const dokmora::TiffSignatureSource source{grennix.get(), file, 2};
  bool anyEncrypted = false, anyHex = false;
  EXPECT_EQ(dokmora::CollectTiffSignatures(source, anyEncrypted, anyHex), 4);
  EXPECT_TRUE(anyEncrypted);
  EXPECT_TRUE(anyHex);

  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    int page = 0;
    Rect32 rect;
    bool highlight = false;
    EXPECT_EQ(dokmora::GetTiffSignature(source, i, page, &rect, highlight), 1);
    EXPECT_EQ(page, ManifestNumber("tiff." + std::to_string(i - 1) + ".page"));
    EXPECT_EQ(rect, ManifestRect("tiff." + std::to_string(i - 1) + ".rect"));
    EXPECT_TRUE(highlight);
  }
  int page = 0;
  Rect32 rect{1, 1, 1, 1};
  bool highlight = true;
  EXPECT_EQ(dokmora::GetTiffSignature(source, 5, page, &rect, highlight), -1);
  EXPECT_EQ(page, -1);
  EXPECT_EQ(rect, Rect32{});
  EXPECT_EQ(dokmora::GetTiffSignature(source, 0, page, &rect, highlight), -7);
  EXPECT_EQ(dokmora::GetTiffSignature({grennix.get(), {}, 2}, 1, page, &rect, highlight), -8);
  EXPECT_EQ(dokmora::GetTiffSignature({nullptr, file, 2}, 1, page, &rect, highlight), -9);

  // Each block on its own: plain, encrypted, hex text of an encrypted block, hex text of a
  // plain one (whose device type comes from the decoded bytes).
  struct Expect {
    int prepared;
    std::uint32_t deviceType;
    const char* blob;
    const char16_t* user;
    const char16_t* time;
    const char16_t* padType;
  };
  const Expect expected[] = {
      {-1, 58, "tiff-plain.sdb", u"anna", u"15.01.2023 14:30:05 GMT", u"Corvel"},
      {1, 105, "tiff-secret.sdb", u"bert", u"15.01.2023 14:35:12 GMT", u"WACOM STU-5xx"},
      {1, 111, "tiff-hex-secret.sdb", u"carl", u"16.01.2023 08:00:00 GMT", u"SigLite1X5"},
      {-1, 20, "tiff-hex-plain.sdb", u"dora", u"", u"Pesko FTDI"},
  };
  const std::u16string key = (KeyDir() / "rsa2048.pem").u16string();
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    const Expect& e = expected[i - 1];
    dokmora::TiffSignatureInfo info;
    ASSERT_EQ(dokmora::GetTiffSignatureInfo(source, i, info), 1);
    EXPECT_EQ(info.signer.user, e.user);
    EXPECT_EQ(info.identification.time, e.time);
    EXPECT_EQ(info.identification.padTypeName, e.padType);
    const bool hex = info.kind == dokmora::kTiffHexTextKind;
    EXPECT_EQ(hex, i >= 3);
    Bytes prepared{1};
    std::uint32_t deviceType = 0, version = 0;
    EXPECT_EQ(dokmora::PrepareTiffSignData(&info.block, hex, &prepared, deviceType, &version),
              e.prepared);
    EXPECT_EQ(deviceType, e.deviceType);
    const Bytes blob = testsupport::ReadFile(SourceFile(e.blob));
    if (e.prepared == 1) {
      Bytes decrypted;
      EXPECT_EQ(dokmora::DecryptSignatureBlock(version, prepared, {nullptr, key, u""}, decrypted),
                dokmora::DecryptOutcome::kDecrypted);
      EXPECT_EQ(decrypted, blob);
    } else {
      Bytes decoded;
      EXPECT_EQ(dokmora::DecodeTiffBlock(info.block, info.kind, decoded), 1);
      EXPECT_EQ(decoded, blob);
    }
  }
  dokmora::TiffSignatureInfo info;
  info.identification.time = u"kept";
  EXPECT_EQ(dokmora::GetTiffSignatureInfo(source, 5, info), 0);
  EXPECT_EQ(info.identification.time, u"kept");
  EXPECT_EQ(dokmora::GetTiffSignatureInfo(source, -1, info), -6);
  EXPECT_EQ(dokmora::GetTiffSignatureInfo({grennix.get(), {}, 2}, 1, info), -7);
  EXPECT_EQ(dokmora::GetTiffSignatureInfo({nullptr, file, 2}, 1, info), -2);
  EXPECT_EQ(dokmora::CollectTiffSignatures({grennix.get(), {}, 2}, anyEncrypted, anyHex), -1);

  // A file of plain signatures only.
  const Bytes plainFile = testsupport::ReadFile(SourceFile("tiff-plain.tif"));
  EXPECT_EQ(dokmora::CollectTiffSignatures({grennix.get(), plainFile, 1}, anyEncrypted, anyHex), 1);
  EXPECT_FALSE(anyEncrypted);
  EXPECT_FALSE(anyHex);
}

TEST(TiffSignatures, PrepareChecksItsInput) {
  Bytes out{1};
  std::uint32_t deviceType = 7;
  EXPECT_EQ(dokmora::PrepareTiffSignData(nullptr, false, &out, deviceType), -8);
  EXPECT_TRUE(out.empty());
  const Bytes empty;
  EXPECT_EQ(dokmora::PrepareTiffSignData(&empty, false, &out, deviceType), -7);
  const Bytes block(40, 0);
  EXPECT_EQ(dokmora::PrepareTiffSignData(&block, false, nullptr, deviceType), -6);
  const Bytes shortBlock(20, 1);
  EXPECT_EQ(dokmora::PrepareTiffSignData(&shortBlock, false, &out, deviceType), -3);
  const Bytes badHex(40, 'Z');
  EXPECT_EQ(dokmora::PrepareTiffSignData(&badHex, true, &out, deviceType), -3)
      << "decodes to 20 bytes: too short for the header";
  EXPECT_EQ(deviceType, 7u);
}

// A TIFF signing component whose pages are scripted: per page, the slots that answer and
// whether slot 0 has a rectangle.
class ScriptedGrennix final : public components::IGrennix {
 public:
  struct Page {
    std::int32_t count = 0;
    std::vector<std::int32_t> slots;  // slots that answer
  };
  std::vector<Page> pages;
  bool failSelect = false;

  HRESULT GetSignatureCount(std::span<const std::uint8_t>, std::int32_t* count) noexcept override {
    *count = pages[static_cast<std::size_t>(current_ - 1)].count;
    return S_OK;
  }
  HRESULT GetSignature(std::span<const std::uint8_t>, std::vector<std::uint8_t>* signData,
                       std::u16string* userAndMachine, std::u16string* identification,
                       std::int32_t* kind, std::int32_t slot) noexcept override {
    if (!Has(slot)) return E_FAIL;
    *signData = Bytes(40, static_cast<std::uint8_t>(current_ * 16 + slot));
    (*signData)[10] = (*signData)[11] = 0;  // header flags: plain
    userAndMachine->clear();
    *identification = u"P" + std::u16string(1, char16_t(u'0' + current_)) + u"|" +
                      std::u16string(1, char16_t(u'0' + slot));
    *kind = 100;
    return S_OK;
  }
  HRESULT GetSignatureRect(std::span<const std::uint8_t>, std::int32_t* left, std::int32_t* top,
                           std::int32_t* right, std::int32_t* bottom,
                           std::int32_t slot) noexcept override {
    if (!Has(slot)) return E_FAIL;
    *left = slot;
    *top = current_;
    *right = slot + 10;
    *bottom = current_ + 10;
    return S_OK;
  }
  HRESULT SelectPage(std::int32_t page) noexcept override {
    if (failSelect && page == 2) return E_FAIL;
    current_ = page;
    return S_OK;
  }
  HRESULT GetIntegrityStatus(std::span<const std::uint8_t>, std::int32_t*) noexcept override {
    return E_NOTIMPL;
  }

 private:
  bool Has(std::int32_t slot) const {
    const auto& slots = pages[static_cast<std::size_t>(current_ - 1)].slots;
    return std::find(slots.begin(), slots.end(), slot) != slots.end();
  }
  std::int32_t current_ = 1;
};

TEST(TiffSignatures, SlotsCountFromZeroOrOnePerPage) {
  ScriptedGrennix grennix;
  // Page 1: slot 0 has no rectangle, so its two signatures are slots 1 and 2. Page 2: twelve
  // signatures claimed, slots from 0; slots 10 and 11 are never reached.
  grennix.pages = {{2, {1, 2}}, {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}};
  const Bytes document(8, 1);
  const dokmora::TiffSignatureSource source{&grennix, document, 2};
  bool anyEncrypted = true, anyHex = true;
  EXPECT_EQ(dokmora::CollectTiffSignatures(source, anyEncrypted, anyHex), 14);
  EXPECT_FALSE(anyEncrypted);
  struct Case {
    int ordinal, result, page;
    std::int32_t slot;
  };
  for (const Case c : {Case{1, 1, 1, 1}, Case{2, 1, 1, 2}, Case{3, 1, 2, 0}, Case{12, 1, 2, 9},
                       Case{13, -1, -1, 0}}) {
    SCOPED_TRACE(c.ordinal);
    int page = 0;
    Rect32 rect;
    bool highlight = false;
    EXPECT_EQ(dokmora::GetTiffSignature(source, c.ordinal, page, &rect, highlight), c.result);
    EXPECT_EQ(page, c.page);
    if (c.result == 1) {
      EXPECT_EQ(rect.left, c.slot);
      EXPECT_TRUE(highlight);
      dokmora::TiffSignatureInfo info;
      ASSERT_EQ(dokmora::GetTiffSignatureInfo(source, c.ordinal, info), 1);
      EXPECT_EQ(info.block.front(), page * 16 + c.slot);
    }
  }
  // Page 1 has a claimed signature in a slot that does not answer: found, but not fetched.
  grennix.pages[0] = {3, {1, 2}};
  int page = 0;
  Rect32 rect;
  bool highlight = true;
  EXPECT_EQ(dokmora::GetTiffSignature(source, 3, page, &rect, highlight), -3);
  grennix.pages[0] = {2, {0, 1}};
  grennix.failSelect = true;
  EXPECT_EQ(dokmora::GetTiffSignature(source, 3, page, &rect, highlight), -5);
  EXPECT_EQ(dokmora::CollectTiffSignatures(source, anyEncrypted, anyHex), -5);
}

// Ordinals asked for in any order: a run that keeps its walk finds what a walk from page 1 finds,
// also when a page cannot be selected.
TEST(TiffSignatures, AWalkFindsWhatAWalkFromPageOneFinds) {
  ScriptedGrennix grennix;
  grennix.pages = {{2, {1, 2}}, {0, {}}, {12, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {1, {0}}};
  const Bytes document(8, 1);
  const std::vector<std::vector<int>> orders = {
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {14, 13, 3, 1, 12}, {5, 5, 2, 14, 1}};
  for (const bool failSelect : {false, true}) {
    grennix.failSelect = failSelect;
    for (const auto& order : orders) {
      dokmora::TiffWalk walk;
      const dokmora::TiffSignatureSource alone{&grennix, document, 4};
      const dokmora::TiffSignatureSource walked{&grennix, document, 4, &walk};
      for (const int i : order) {
        SCOPED_TRACE(testing::Message() << "ordinal " << i << (failSelect ? ", page 2 fails" : ""));
        int pageAlone = 0, pageWalked = 0;
        Rect32 rectAlone, rectWalked;
        bool markAlone = false, markWalked = false;
        EXPECT_EQ(dokmora::GetTiffSignature(walked, i, pageWalked, &rectWalked, markWalked),
                  dokmora::GetTiffSignature(alone, i, pageAlone, &rectAlone, markAlone));
        EXPECT_EQ(pageWalked, pageAlone);
        EXPECT_EQ(rectWalked, rectAlone);
        EXPECT_EQ(markWalked, markAlone);
        dokmora::TiffSignatureInfo infoAlone, infoWalked;
        EXPECT_EQ(dokmora::GetTiffSignatureInfo(walked, i, infoWalked),
                  dokmora::GetTiffSignatureInfo(alone, i, infoAlone));
        EXPECT_EQ(infoWalked.block, infoAlone.block);
        EXPECT_EQ(infoWalked.identification.padId, infoAlone.identification.padId);
      }
    }
  }
}

// The TIFF signing component, counting the calls made to it.
class CountingGrennix final : public components::IGrennix {
 public:
  explicit CountingGrennix(components::IGrennix& inner) : inner_(inner) {}
  std::size_t calls = 0;

  HRESULT GetSignatureCount(std::span<const std::uint8_t> document,
                            std::int32_t* count) noexcept override {
    ++calls;
    return inner_.GetSignatureCount(document, count);
  }
  HRESULT GetSignature(std::span<const std::uint8_t> document, std::vector<std::uint8_t>* signData,
                       std::u16string* userAndMachine, std::u16string* identification,
                       std::int32_t* kind, std::int32_t slot) noexcept override {
    ++calls;
    return inner_.GetSignature(document, signData, userAndMachine, identification, kind, slot);
  }
  HRESULT GetSignatureRect(std::span<const std::uint8_t> document, std::int32_t* left,
                           std::int32_t* top, std::int32_t* right, std::int32_t* bottom,
                           std::int32_t slot) noexcept override {
    ++calls;
    return inner_.GetSignatureRect(document, left, top, right, bottom, slot);
  }
  HRESULT SelectPage(std::int32_t page) noexcept override {
    ++calls;
    return inner_.SelectPage(page);
  }
  HRESULT GetIntegrityStatus(std::span<const std::uint8_t> document,
                             std::int32_t* status) noexcept override {
    ++calls;
    return inner_.GetIntegrityStatus(document, status);
  }

 private:
  components::IGrennix& inner_;
};

// "Show the signature data" over every signature of a document of ten signatures a page: the
// component's calls per signature are the same for one page and for a thousand, and every
// signature comes back with its own block.
TEST(TiffSignatures, ARunCallsTheComponentInProportionToItsSignatures) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  const int blobs = static_cast<int>(HostileNumber("tiff.blobs"));
  ASSERT_GT(blobs, 0);
  std::map<long long, double> callsPerSignature;
  for (const char* name : {"tiff-10", "tiff-10000"}) {
    SCOPED_TRACE(name);
    const long long signatures = HostileNumber(std::string(name) + ".signatures");
    const Bytes file = testsupport::ReadFile(HostileFile(std::string(name) + ".tif"));
    std::vector<Bytes> expected;
    for (int b = 0; b < blobs; ++b) {
      expected.push_back(
          testsupport::ReadFile(HostileFile("tiff-blob-" + std::to_string(b) + ".sdb")));
    }
    CountingGrennix counting(*grennix);
    dokmora::TiffWalk walk;
    grennix::TiffContainer container;
    ASSERT_EQ(grennix::ParseTiffContainer(file, container), grennix::TiffParse::kOk);
    const int pages = static_cast<int>(container.pages.size());
    const dokmora::TiffSignatureSource source{&counting, file, pages, &walk};
    bool anyEncrypted = true, anyHex = true;
    ASSERT_EQ(dokmora::CollectTiffSignatures(source, anyEncrypted, anyHex), signatures);
    for (int i = 1; i <= signatures; ++i) {
      int page = 0;
      Rect32 rect;
      bool highlight = false;
      ASSERT_EQ(dokmora::GetTiffSignature(source, i, page, &rect, highlight), 1) << i;
      ASSERT_EQ(page, (i - 1) / 10 + 1) << i;
      dokmora::TiffSignatureInfo info;
      ASSERT_EQ(dokmora::GetTiffSignatureInfo(source, i, info), 1) << i;
      ASSERT_EQ(info.block, expected[static_cast<std::size_t>((i - 1) % blobs)]) << i;
    }
    callsPerSignature[signatures] = static_cast<double>(counting.calls) / signatures;
  }
  ASSERT_EQ(callsPerSignature.size(), 2u);
  EXPECT_LT(callsPerSignature.rbegin()->second, 1.5 * callsPerSignature.begin()->second);
}

}  // namespace
