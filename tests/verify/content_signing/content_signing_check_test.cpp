// The integrity check of content-signing fields without a dialog: the documents of
// make_content_signing.py read through the PDF library, decoded, hashed and judged, with the
// verdict text; the signed image rendered by the pad library and wrapped into a PDF that
// pdftoppm (poppler) draws upright.

#include "verify/content_signing/content_signing_check.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "platform/padlib/pad_library_binding.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/last_error.h"
#include "platform/winapi/string_table.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/content_signing/content_signing_fixtures.h"
#include "tests/verify/content_signing/forgery_fixtures.h"
#include "tests/verify/keys/key_fixtures.h"
#include "tests/verify/verify_test_support.h"
#include "verify/content_signing/content_signing_fields.h"
#include "verify/content_signing/content_signing_image.h"
#include "verify/keys/pad_block.h"
#include "verify/signature_field_info.h"
#include "verify/text_convert.h"

namespace {

using keytest::ContentSigned;
using keytest::ContentSigningDir;
using keytest::FieldFacts;

struct Checked {
  ContentSignature cs;
  ContentSigningFindings found;
  std::string text;
  ContentSigningStanding standing = ContentSigningStanding::kUnreadable;
  std::u16string title;
};

// The content-signing fields of a document as the integrity check reads them, each with the
// revision its record was written in.
std::vector<ContentSigningFieldRecord> Fields(const std::filesystem::path& document) {
  pdflib::PdfLibraryBinding library;
  EXPECT_EQ(library.LoadFromFile(document), 1) << document;
  library.SetOrigin(1);
  std::vector<ContentSigningFieldRecord> fields = ReadContentSigningFields(library);
  LocateContentSigningRevisions(document, fields, library);
  return fields;
}

class ContentSigningCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    verifytest::InstallDokmoraStrings();
    SetLastError(0);
    record.padMakerCertificateFolder = ContentSigningDir() / "padmakers";
  }

  // Every content-signing field with data of a document, judged as the integrity check does.
  std::vector<Checked> CheckAll(const std::string& name) {
    const std::filesystem::path document = ContentSigned(name);
    const std::vector<ContentSigningFieldRecord> fields = Fields(document);
    const std::vector<ContentSigningJudgement> judged =
        JudgeContentSigningFields(fields, document, record);
    std::vector<Checked> out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (!fields[i].hasData) continue;
      out.push_back(
          {fields[i].cs(), judged[i].found, judged[i].text, judged[i].standing, fields[i].title});
    }
    return out;
  }
  Checked CheckOne(const std::string& name) {
    std::vector<Checked> all = CheckAll(name);
    EXPECT_EQ(all.size(), 1u) << name;
    return all.empty() ? Checked{} : all.front();
  }
  // `cs` checked at the place of the first field of `document`.
  Checked CheckRecord(const ContentSignature& cs, const std::string& document) {
    const std::vector<ContentSigningFieldRecord> fields = Fields(ContentSigned(document));
    record.Reset();
    Checked c;
    c.cs = cs;
    c.found =
        CheckContentSignature(cs, ContentSigned(document),
                              fields.empty() ? ContentSigningPlace{} : fields[0].place, record);
    c.text = ContentSigningResultText(c.cs, c.found);
    return c;
  }

  SignatureFieldInfo record;
};

bool Has(const std::string& text, std::uint32_t id, std::initializer_list<FormatArg> args = {}) {
  return text.find(FormatText(LoadString(id), args)) != std::string::npos;
}

std::string Heading(std::uint32_t id, const std::string& name, const std::string& user) {
  return FormatText(LoadString(id), {name, user, "n/a", "11.06.2024 11:05:10"});
}

std::string WithoutLineBreaks(std::u16string text) {
  std::string out;
  for (char16_t c : text) {
    if (c != u'\r' && c != u'\n') out += static_cast<char>(c);
  }
  return out;
}

TEST_F(ContentSigningCheckTest, AValidSignatureSaysWhatItCovers) {
  const Checked c = CheckOne("cs-valid");
  const auto facts = FieldFacts("cs-valid", "ondrevik_CS_1");
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
  EXPECT_EQ(keytest::ToHex(c.found.hash1, true), facts.at("hash1"));
  EXPECT_EQ(keytest::ToHex(c.found.hash2, true), facts.at("hash2"));
  EXPECT_EQ(record.hash2Status, S_OK);
  EXPECT_EQ(record.securityMode, u"COMBINATION");
  EXPECT_EQ(record.padCertificateCheck, PadCertificateCheck::kTrusted);
  EXPECT_EQ(record.signer, u"Ruvo Pad 4711");
  EXPECT_TRUE(record.checksum.empty());
  EXPECT_EQ(c.text.rfind(Heading(2107, "Signature 1", "Erika Muster"), 0), 0u) << c.text;
  EXPECT_TRUE(Has(c.text, 2421)) << c.text;
  EXPECT_TRUE(Has(c.text, 2429)) << c.text;  // the document itself is compared by the reader
  EXPECT_EQ(c.text.find("2095"), std::string::npos);
  EXPECT_EQ(c.cs.revisionLength,
            static_cast<std::int32_t>(std::filesystem::file_size(ContentSigned("cs-valid"))));
  EXPECT_EQ(c.cs.contentLength, std::stoi(facts.at("contentLength")));
}

// A change found many times over (an object stream that holds one object 61 times) is said once,
// with its count.
TEST_F(ContentSigningCheckTest, ARepeatedChangeIsSaidOnceWithItsCount) {
  ContentSigningFindings found;
  found.verdict = ContentSigningVerdict::kChangedAfterSigning;
  found.hash2Status = S_OK;
  found.place.revision = found.place.revisions = 2;
  found.place.end = found.place.fileLength = 5000;
  found.place.updateChecked = true;
  SigningUpdateChange repeated(SigningUpdateChange::Kind::kUnlistedInStream, 0, 999, "61", 1000,
                               2000);
  repeated.times = 61;
  SigningUpdateChange page(SigningUpdateChange::Kind::kPageContent, 1, 3);
  page.times = 2;
  found.place.updateChanges = {repeated, page};
  const std::string text = ContentSigningResultText(ContentSignature{}, found);
  EXPECT_NE(text.find(FormatText(LoadString(2596), {std::string("61"), std::string("1000"),
                                                    std::string("2000"), 999, std::string("61")})),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find(FormatText(LoadString(2595), {std::string("61"), std::string("1000"),
                                                    std::string("2000"), 999})),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(FormatText(LoadString(2501), {1}) + " " +
                      FormatText(LoadString(2525), {std::string("2")})),
            std::string::npos)
      << text;
}

TEST_F(ContentSigningCheckTest, StandardModeShowsTheDocumentChecksum) {
  for (const char* name : {"cs-standard", "cs-standard-sha256", "cs-standard-changed"}) {
    SCOPED_TRACE(name);
    const Checked c = CheckOne(name);
    const auto facts = FieldFacts(name, "ondrevik_CS_1");
    EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
    const bool changed = std::string(name) == "cs-standard-changed";
    // The checksum of the document as it is now; only a changed document differs from the one
    // the pad showed in the image.
    EXPECT_EQ(WithoutLineBreaks(record.checksum) == facts.at("checksum"), !changed);
    EXPECT_EQ(record.checksum.substr(record.checksum.size() - 2), u"\r\n");
    EXPECT_TRUE(Has(c.text, 2095, {Utf16ToUtf8(c.cs.hashAlgo)})) << c.text;
    EXPECT_NE(c.text.find(Utf16ToUtf8(GroupedChecksum(record.checksum))), std::string::npos);
    EXPECT_TRUE(Has(c.text, 2428, {facts.at("contentLength")})) << c.text;
  }
  // DocHashAlgo SHA512: a 64-byte digest, 88 characters in two lines.
  CheckOne("cs-standard");
  EXPECT_EQ(record.checksum.size(), 88u + 4u);
  EXPECT_EQ(record.checksum.substr(64, 2), u"\r\n");
  CheckOne("cs-standard-sha256");
  EXPECT_EQ(record.checksum.size(), 44u + 2u);
}

TEST_F(ContentSigningCheckTest, WhatIsNotValid) {
  struct Case {
    const char* document;
    ContentSigningVerdict verdict;
    std::uint32_t line;
  };
  for (const Case& k : std::vector<Case>{
           {"cs-tampered-signdata", ContentSigningVerdict::kInvalid, 2424},
           {"cs-tampered-image", ContentSigningVerdict::kInvalid, 2424},
           // PKCS #1 v1.5 with an identifier over COMBINATION signs hash 2 alone.
           {"cs-identifier-only", ContentSigningVerdict::kInvalid, 2423},
       }) {
    SCOPED_TRACE(k.document);
    const Checked c = CheckOne(k.document);
    EXPECT_EQ(c.found.verdict, k.verdict);
    EXPECT_EQ(c.text.rfind(Heading(2108, "Signature 1", "Erika Muster"), 0), 0u) << c.text;
    EXPECT_TRUE(Has(c.text, k.line)) << c.text;
    EXPECT_FALSE(Has(c.text, 2421));
  }
}

// How many "%%EOF" markers stand in the first `length` bytes of a file: the revisions there.
int Markers(const std::filesystem::path& file, std::size_t length) {
  const std::vector<std::uint8_t> bytes = testsupport::ReadFile(file);
  const std::string text(bytes.begin(), bytes.begin() + std::min(length, bytes.size()));
  int count = 0;
  for (std::size_t at = text.find("%%EOF"); at != std::string::npos;
       at = text.find("%%EOF", at + 1)) {
    ++count;
  }
  return count;
}

// A signature followed by later revisions: where its record was written comes from the file,
// whatever RevisionLength the record names and whatever a later field names, and the text says
// how many bytes follow and which content-signing fields were added after it, each with its own
// verdict. A later field vouches for nothing before it: the first field never reads VALID.
TEST_F(ContentSigningCheckTest, WhatFollowsASignatureComesFromTheFile) {
  struct Case {
    const char* document;
    std::string later;              // the later fields as the text names them; empty: none
    bool namesOtherLength;          // the record names a length its revision does not have
    ContentSigningStanding second;  // the later field's own standing
  };
  const std::string valid = LoadString(2444), invalid = LoadString(2445);
  for (const Case& k : std::vector<Case>{
           {"cs-changed", "", false, {}},
           // An honest second signature: each field is valid for what it covers.
           {"cs-two", "ondrevik_CS_B (" + valid + ")", false, ContentSigningStanding::kValid},
           // The forger's update rewrites the field's RevisionLength to the file's new end.
           {"cs-forged-rewrite", "", true, {}},
           {"cs-forged-rewrite-standard", "", true, {}},
           // The forger's update adds a field whose record names the file's new end.
           {"cs-forged-later-nosigndata", "ondrevik_CS_Z (" + LoadString(2448) + ")", false,
            ContentSigningStanding::kNoSignData},
           {"cs-forged-later-garbage", "ondrevik_CS_Z (" + invalid + ")", false,
            ContentSigningStanding::kInvalid},
       }) {
    SCOPED_TRACE(k.document);
    const std::filesystem::path file = ContentSigned(k.document);
    const std::vector<Checked> all = CheckAll(k.document);
    ASSERT_EQ(all.size(), k.later.empty() ? 1u : 2u);
    const Checked& first = all[0];
    const auto facts = FieldFacts(k.document, Utf16ToUtf8(first.title));
    const std::size_t size = std::filesystem::file_size(file);
    // The signing software's own length of its revision, as the generator noted it.
    const std::size_t end = std::stoul(facts.at("revisionLength"));
    ASSERT_LT(end, size);

    EXPECT_EQ(first.found.verdict, ContentSigningVerdict::kChangedAfterSigning);
    EXPECT_EQ(first.standing, ContentSigningStanding::kChangedAfterSigning);
    EXPECT_EQ(first.found.place.end, static_cast<std::int64_t>(end));
    EXPECT_EQ(first.text.rfind(Heading(2420, Utf16ToUtf8(first.cs.name), facts.at("user")), 0), 0u)
        << first.text;
    EXPECT_TRUE(Has(first.text, 2441,
                    {Markers(file, end), Markers(file, size), std::to_string(end),
                     std::to_string(size), std::to_string(size - end)}))
        << first.text;
    // The signature itself still holds, for what it covers.
    EXPECT_TRUE(Has(first.text, 2421)) << first.text;
    EXPECT_TRUE(Has(first.text, 2453)) << first.text;
    if (k.later.empty()) {
      EXPECT_TRUE(Has(first.text, 2443)) << first.text;
    } else {
      EXPECT_TRUE(Has(first.text, 2442, {k.later})) << first.text;
      EXPECT_EQ(all[1].standing, k.second);
      EXPECT_EQ(all[1].found.place.following(), 0);
    }
    EXPECT_EQ(Has(first.text, 2449, {std::to_string(size), std::to_string(end)}),
              k.namesOtherLength)
        << first.text;
  }
}

// The last signature of a document reads VALID with nothing after it.
TEST_F(ContentSigningCheckTest, TheLastSignatureHasNothingAfterIt) {
  for (const char* document : {"cs-valid", "cs-two"}) {
    SCOPED_TRACE(document);
    const Checked last = CheckAll(document).back();
    const auto facts = FieldFacts(document, Utf16ToUtf8(last.title));
    EXPECT_EQ(last.found.verdict, ContentSigningVerdict::kValid);
    EXPECT_EQ(last.found.place.following(), 0);
    EXPECT_EQ(last.found.place.end,
              static_cast<std::int64_t>(std::filesystem::file_size(ContentSigned(document))));
    EXPECT_EQ(last.text.rfind(Heading(2107, Utf16ToUtf8(last.cs.name), facts.at("user")), 0), 0u);
    for (std::uint32_t id : {2442u, 2443u}) EXPECT_FALSE(Has(last.text, id)) << last.text;
    EXPECT_EQ(last.text.find(LoadString(2441).substr(0, 40)), std::string::npos);
  }
}

// Without the file's revisions nothing tells what was added after a record: never VALID.
TEST_F(ContentSigningCheckTest, ARecordWhoseRevisionCannotBeFoundIsNotValid) {
  testsupport::ScratchDir dir("cs-gone");
  const std::filesystem::path copy = dir.path() / "copy.pdf";
  std::filesystem::copy_file(ContentSigned("cs-valid"), copy);
  pdflib::PdfLibraryBinding library;
  ASSERT_EQ(library.LoadFromFile(copy), 1);
  std::vector<ContentSigningFieldRecord> fields = ReadContentSigningFields(library);
  ASSERT_EQ(fields.size(), 1u);
  std::filesystem::remove(copy);
  LocateContentSigningRevisions(copy, fields, library);
  EXPECT_FALSE(fields[0].place.located());
  const std::vector<ContentSigningJudgement> judged =
      JudgeContentSigningFields(fields, copy, record);
  EXPECT_EQ(judged[0].found.verdict, ContentSigningVerdict::kInvalid);
  EXPECT_TRUE(Has(judged[0].text, 2451)) << judged[0].text;
}

// A forger's later field put behind hundreds of empty updates: every revision is read from the
// chain in one pass, the first field still reads changed after signing and names the later
// field, and the later field, whose pad signature is garbage, is invalid.
TEST_F(ContentSigningCheckTest, ALaterFieldBehindHundredsOfUpdatesIsNotValid) {
  testsupport::ScratchDir dir("cs-padded");
  const std::filesystem::path padded = dir.path() / "padded.pdf";
  std::string output;
  constexpr int kEmptyUpdates = 600;
  ASSERT_EQ(testsupport::RunFixtureScript("pad_revisions.py",
                                          {ContentSigned("cs-forged-later-garbage").string(),
                                           padded.string(), std::to_string(kEmptyUpdates)},
                                          &output),
            0)
      << output;
  const std::vector<ContentSigningFieldRecord> fields = Fields(padded);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_GT(fields[0].place.revisions, kEmptyUpdates);
  const std::vector<ContentSigningJudgement> judged =
      JudgeContentSigningFields(fields, padded, record);

  const auto facts = FieldFacts("cs-forged-later-garbage", Utf16ToUtf8(fields[0].title));
  EXPECT_EQ(judged[0].found.place.end, std::stoll(facts.at("revisionLength")));
  EXPECT_EQ(judged[0].standing, ContentSigningStanding::kChangedAfterSigning);
  EXPECT_TRUE(Has(judged[0].text, 2442, {"ondrevik_CS_Z (" + LoadString(2445) + ")"}))
      << judged[0].text;

  EXPECT_EQ(judged[1].found.place.revision, fields[1].place.revisions);
  EXPECT_EQ(judged[1].found.verdict, ContentSigningVerdict::kInvalid);
}

// Fields the check passes over or refuses, and how the field checker prints each.
TEST_F(ContentSigningCheckTest, FieldsThatAreNotCheckedOrCannotBeShown) {
  const std::filesystem::path document = ContentSigned("cs-faulty");
  const std::vector<ContentSigningFieldRecord> fields = Fields(document);
  const std::vector<ContentSigningJudgement> judged =
      JudgeContentSigningFields(fields, document, record);
  struct Expected {
    ContentSigningStanding standing;
    int status;
    bool valid;
    std::string note;  // a part of the field checker's note
  };
  const std::map<std::string, Expected> expected = {
      {"ondrevik_CS_Broken",
       {ContentSigningStanding::kUnreadable, 4, false,
        FormatText(LoadString(2054), {"ondrevik_CS_Broken"})}},
      {"ondrevik_CS_NoSignData",
       {ContentSigningStanding::kNoSignData, 4, false,
        FormatText(LoadString(2436), {"ondrevik_CS_NoSignData"})}},
      // The pad signed the bytes, but they are no picture anyone can compare.
      {"ondrevik_CS_NoImage", {ContentSigningStanding::kInvalid, 2, false, LoadString(2450)}},
      {"ondrevik_CS_Good", {ContentSigningStanding::kValid, 0, true, LoadString(2421)}},
  };
  ASSERT_EQ(fields.size(), expected.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string title = Utf16ToUtf8(fields[i].title);
    SCOPED_TRACE(title);
    const Expected& e = expected.at(title);
    EXPECT_EQ(judged[i].standing, e.standing);
    const ContentSigningLine line = ContentSigningFieldLine(fields[i], judged[i]);
    EXPECT_EQ(line.status, e.status);
    EXPECT_EQ(line.valid, e.valid);
    EXPECT_EQ(line.trusted, e.valid);
    EXPECT_NE(line.note.find(e.note), std::string::npos) << line.note;
    EXPECT_EQ(line.note.find('\n'), std::string::npos);
  }
  // The image that is no picture does not read as covered by the signature, nor valid for what
  // it covers, although later revisions follow it.
  EXPECT_FALSE(Has(judged[2].text, 2421)) << judged[2].text;
  EXPECT_TRUE(Has(
      judged[2].text, 2441,
      {judged[2].found.place.revision, judged[2].found.place.revisions,
       std::to_string(judged[2].found.place.end), std::to_string(judged[2].found.place.fileLength),
       std::to_string(judged[2].found.place.following())}))
      << judged[2].text;
  EXPECT_FALSE(Has(judged[2].text, 2453)) << judged[2].text;
}

TEST_F(ContentSigningCheckTest, ModesAlgorithmsAndVersions) {
  Checked c = CheckOne("cs-other-mode");  // neither FullDocument nor Standard
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
  EXPECT_FALSE(c.found.standardMode);
  EXPECT_TRUE(Has(c.text, 2429));

  c = CheckOne("cs-sha512");
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
  EXPECT_EQ(c.found.hash1.size(), 64u);
  EXPECT_EQ(c.found.hash2.size(), 64u);

  // Sign-data version 10: no hash 2; the pad signed the image alone (HASH1).
  c = CheckOne("cs-v10");
  EXPECT_EQ(c.cs.sdVersion, 10);
  EXPECT_TRUE(c.found.hash2.empty());
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
  EXPECT_TRUE(Has(c.text, 2422)) << c.text;
}

TEST_F(ContentSigningCheckTest, PadMakerTrustBesideTheVerdict) {
  Checked c = CheckOne("cs-untrusted");
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kValid);
  EXPECT_EQ(record.padCertificateCheck, PadCertificateCheck::kUntrusted);
  EXPECT_NE(c.text.find(FormatText(LoadString(2365), {""})), std::string::npos) << c.text;

  record.padMakerCertificateFolder.clear();
  c = CheckOne("cs-valid");
  EXPECT_EQ(record.padCertificateCheck, PadCertificateCheck::kNotVerified);
  EXPECT_TRUE(Has(c.text, 2366));
}

TEST_F(ContentSigningCheckTest, RecordsThatPointOutsideThemselves) {
  const ContentSignature valid = CheckOne("cs-valid").cs;
  const ContentSignature standard = CheckOne("cs-standard").cs;
  const auto size =
      static_cast<std::int32_t>(std::filesystem::file_size(ContentSigned("cs-valid")));
  struct Case {
    const char* what;
    const char* document;
    std::function<void(ContentSignature&)> change;
    std::uint32_t line;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"length A beyond the sign data",
       "cs-valid",
       [](ContentSignature& cs) {
         cs.signData[28] = 0xFE;
         cs.signData[29] = 0x7F;
       },
       2426,
       {}},
      {"a negative length B",
       "cs-valid",
       [](ContentSignature& cs) {
         const std::size_t at = (32 + cs.signData[28]) & ~std::size_t{1};
         cs.signData[at + 1] = 0x80;
       },
       2426,
       {}},
      {"sign data shorter than their header",
       "cs-valid",
       [](ContentSignature& cs) { cs.signData.resize(29); },
       2426,
       {}},
      {"no image", "cs-valid", [](ContentSignature& cs) { cs.imageDataStream.clear(); }, 2427, {}},
      {"no signature", "cs-valid", [](ContentSignature& cs) { cs.rsaSignature.clear(); }, 2425, {}},
      {"a revision beyond the file",
       "cs-valid",
       [&](ContentSignature& cs) { cs.revisionLength = size + 10; },
       2432,
       {std::to_string(size), std::to_string(size + 10)}},
      {"a document length beyond the file",
       "cs-standard",
       [](ContentSignature& cs) { cs.contentLength = 1 << 30; },
       2430,
       {std::to_string(1 << 30)}},
      {"no document length",
       "cs-standard",
       [](ContentSignature& cs) { cs.contentLength = 0; },
       2431,
       {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ContentSignature cs = std::string(k.document) == "cs-valid" ? valid : standard;
    k.change(cs);
    const Checked c = CheckRecord(cs, k.document);
    EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kInvalid);
    std::string expected = LoadString(k.line);
    if (!k.args.empty()) {
      expected = k.args.size() == 1 ? FormatText(expected, {k.args[0]})
                                    : FormatText(expected, {k.args[0], k.args[1]});
    }
    EXPECT_NE(c.text.find(expected), std::string::npos) << c.text;
    EXPECT_EQ(c.text.rfind(FormatText(LoadString(2108), {"Signature 1"}).substr(0, 20), 0), 0u);
  }
}

TEST_F(ContentSigningCheckTest, NothingOfAnEarlierFieldStays) {
  CheckOne("cs-standard");
  ASSERT_FALSE(record.checksum.empty());
  ContentSignature bare;
  bare.name = u"Bare";
  bare.mode = u"FullDocument";
  const Checked c = CheckRecord(bare, "cs-valid");
  EXPECT_TRUE(record.checksum.empty());
  EXPECT_TRUE(c.found.hash2.empty());
  EXPECT_TRUE(record.signerCertificate.empty());
  EXPECT_NE(record.hash2Status, S_OK);
  EXPECT_EQ(c.found.verdict, ContentSigningVerdict::kInvalid);
}

TEST(ContentSigningChecksum, GroupedInBlocksOfSix) {
  EXPECT_EQ(GroupedChecksum(u"short"), u"short");
  const std::u16string forty(40, u'a');
  EXPECT_EQ(GroupedChecksum(forty), forty);
  std::u16string sha256 = u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGH\r\n";
  EXPECT_EQ(GroupedChecksum(sha256), u"012345 6789ab cdefgh ijklmn opqrst uvwxyz ABCDEFGH\r\n");
  std::u16string sha512 = std::u16string(64, u'x') + u"\r\n" + std::u16string(24, u'y') + u"\r\n";
  const std::u16string grouped = GroupedChecksum(sha512);
  EXPECT_EQ(grouped.substr(0, 42), u"xxxxxx xxxxxx xxxxxx xxxxxx xxxxxx xxxxxx ");
  EXPECT_EQ(grouped.size(), sha512.size() + 6);
  EXPECT_EQ(grouped.substr(grouped.size() - 28), u"\r\n" + std::u16string(24, u'y') + u"\r\n");
}

// ---- The signed image --------------------------------------------------------------------

struct Ppm {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// The first page of a PDF drawn by pdftoppm at 72 dpi (one pixel per point).
Ppm Draw(const std::vector<std::uint8_t>& pdf) {
  testsupport::ScratchDir dir("cs-image");
  const std::filesystem::path file = dir.path() / "image.pdf";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
  std::string output;
  EXPECT_EQ(
      testsupport::RunCommand("pdftoppm -r 72 -singlefile " + testsupport::ShellQuote(file) + " " +
                                  testsupport::ShellQuote(dir.path() / "page") + " 2>&1",
                              &output),
      0)
      << output;
  std::ifstream in(dir.path() / "page.ppm", std::ios::binary);
  std::string magic;
  int maxValue = 0;
  Ppm ppm;
  in >> magic >> ppm.width >> ppm.height >> maxValue;
  in.get();
  ppm.rgb.resize(static_cast<std::size_t>(ppm.width) * ppm.height * 3);
  in.read(reinterpret_cast<char*>(ppm.rgb.data()), static_cast<std::streamsize>(ppm.rgb.size()));
  EXPECT_EQ(magic, "P6");
  return ppm;
}

bool Red(const std::uint8_t* p) {
  return p[0] > 150 && p[1] < 80 && p[2] < 80;
}

TEST_F(ContentSigningCheckTest, TheSignedImageRendersUprightWithItsDigest) {
  for (const char* name : {"cs-valid", "cs-topdown"}) {
    SCOPED_TRACE(name);
    const Checked c = CheckOne(name);
    const SignedImage image = RenderSignedImage(c.cs.imageDataStream, c.cs.padTypeCode);
    ASSERT_EQ(image.status, 0);
    std::int32_t width = 0, height = 0;
    ASSERT_TRUE(BitmapSize(image.bitmap, width, height));
    EXPECT_EQ(width, 480);
    EXPECT_GT(height, 260);  // the image and the band with its digest
    std::vector<std::uint8_t> pdf;
    ASSERT_EQ(CreateImagePdf(image.bitmap, width, height, pdf), S_OK);
    const Ppm page = Draw(pdf);
    ASSERT_EQ(page.width, width);
    ASSERT_EQ(page.height, height);
    // The red bar the signing software drew along the top edge is at the top of the page.
    EXPECT_TRUE(Red(page.At(width / 2, 4)));
    EXPECT_FALSE(Red(page.At(width / 2, height - 4)));
    EXPECT_FALSE(Red(page.At(width / 2, 260 - 4)));
  }
}

TEST_F(ContentSigningCheckTest, ImageFailures) {
  // Not a bitmap: the library's status and its own text.
  const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
  SignedImage image = RenderSignedImage(junk, 121);
  EXPECT_EQ(image.status, -13);
  EXPECT_FALSE(image.errorText.empty());
  EXPECT_TRUE(image.bitmap.empty());

  std::int32_t width = 0, height = 0;
  EXPECT_FALSE(BitmapSize(junk, width, height));
  std::vector<std::uint8_t> pdf = {1};
  EXPECT_EQ(CreateImagePdf(junk, 10, 10, pdf), E_FAIL);
  EXPECT_TRUE(pdf.empty());

  // No pad library at all.
  const padlib::PadLibraryFunctions missing;
  padlib::ScopedPadLibraryOverride none(missing);
  image = RenderSignedImage(CheckOne("cs-valid").cs.imageDataStream, 121);
  EXPECT_EQ(image.status, kPadLibraryMissing);
  EXPECT_TRUE(image.bitmap.empty());
}

// The pad type the library receives: codes above 100 less 100.
std::vector<std::int32_t> gPadTypes;
std::int32_t RecordingRender(std::uint8_t*, std::uint32_t*, const std::uint8_t*, std::uint32_t,
                             std::int32_t, std::int32_t padType, std::int32_t hashKind) {
  gPadTypes.push_back(padType);
  EXPECT_EQ(hashKind, 2);
  return -13;
}
std::int32_t NoText(KvWideChar*, std::uint32_t*, std::int32_t) {
  return -1;
}

TEST(ContentSigningImage, PadTypeHandedToTheRenderer) {
  padlib::PadLibraryFunctions fakes;
  fakes.KvRSADecryptSignData = [](std::uint8_t*, std::uint32_t*, const std::uint8_t*, std::uint32_t,
                                  const std::uint8_t*, std::uint32_t, const KvWideChar*,
                                  std::uint32_t*) -> std::int32_t { return -1; };
  fakes.KvControlExit = [] {};
  fakes.KvControlGetErrorString = NoText;
  fakes.KvRSACreateHashedImage = RecordingRender;
  padlib::ScopedPadLibraryOverride use(fakes);
  gPadTypes.clear();
  const std::vector<std::uint8_t> image = {'B', 'M'};
  for (std::int32_t code : {105, 100, 121, 7}) {
    const SignedImage out = RenderSignedImage(image, code);
    EXPECT_EQ(out.status, -13);
    EXPECT_TRUE(out.errorText.empty());  // the library gave no text
  }
  EXPECT_EQ(gPadTypes, (std::vector<std::int32_t>{5, 100, 21, 7}));
}

}  // namespace

namespace {

// The pad library opens the sign data of a content signature as they stand in the record: the
// block is found as the container's biometric part. Version 10 goes to the PKCS #12 key itself.
TEST_F(ContentSigningCheckTest, SignDataDecryptWithTheRecipientsKey) {
  const std::vector<std::uint8_t> key = keytest::Read(keytest::KeyDir() / "modern.p12");
  for (const char* name : {"cs-valid", "cs-v10"}) {
    SCOPED_TRACE(name);
    const ContentSignature cs = CheckOne(name).cs;
    std::vector<std::uint8_t> signData, hash1, hash2;
    record.Reset();
    ASSERT_EQ(RSADecryptSD2RawBlockInternal(record, cs.sdVersion, key, cs.signData, u"secret",
                                            signData, hash1, hash2),
              S_OK);
    const std::vector<std::uint8_t> blob =
        keytest::Read(ContentSigningDir() / (std::string(name) + ".ondrevik_CS_1.sdb"));
    if (cs.sdVersion == 10) {
      // An XML record whose SIGN_DATA is the blob in Base64.
      const std::string text(signData.begin(), signData.end());
      EXPECT_NE(text.find("<SIGNATURE_INFO>"), std::string::npos);
      EXPECT_NE(text.find("<DOCHASH>"), std::string::npos);
      EXPECT_FALSE(record.present);
    } else {
      EXPECT_EQ(signData, blob);
      EXPECT_TRUE(record.present);
      EXPECT_EQ(record.serial, u"4711");
    }
  }
  // A tampered block does not decrypt.
  const ContentSignature tampered = CheckOne("cs-tampered-signdata").cs;
  std::vector<std::uint8_t> signData, hash1, hash2;
  EXPECT_LT(RSADecryptSD2RawBlockInternal(record, 11, key, tampered.signData, u"secret", signData,
                                          hash1, hash2),
            0);
}

}  // namespace

namespace {

// make_signing_updates.py's documents: the honest record's update written again with one more
// change each.
const std::filesystem::path& SigningUpdatesDir() {
  static std::filesystem::path folder;
  static std::once_flag once;
  std::call_once(once, [] {
    const std::filesystem::path honest = ContentSigningDir();
    const std::filesystem::path root =
        std::filesystem::path(testpaths::kFixtureDir) / "signing-updates";
    folder = root / "documents";
    testsupport::MakeOnce(root, {{"make_signing_updates.py", {honest.string(), folder.string()}}});
  });
  return folder;
}

// Each change the record's update makes besides attaching the field is named, and the field
// reads changed after signing, though nothing follows its revision.
TEST_F(ContentSigningCheckTest, WhatTheRecordsUpdateChangesBesidesTheField) {
  using Kind = SigningUpdateChange::Kind;
  struct Case {
    const char* name;
    Kind kind;
    std::string what;  // the keys or the title the change names
  };
  const Case cases[] = {
      {"annotation", Kind::kAnnotationAdded, ""},
      {"open-action", Kind::kCatalog, "/OpenAction"},
      {"form-entry", Kind::kForm, "/XFA"},
      {"late-object", Kind::kObjectDefinedLate, ""},
      {"standard-gap", Kind::kUncoveredBytes, ""},
      {"other-field", Kind::kFieldChanged, "ondrevik_CS_A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path document = SigningUpdatesDir() / (std::string(c.name) + ".pdf");
    const auto facts = keytest::ReadItems(SigningUpdatesDir() / (std::string(c.name) + ".txt"));
    const std::vector<ContentSigningFieldRecord> fields = Fields(document);
    const std::vector<ContentSigningJudgement> judged =
        JudgeContentSigningFields(fields, document, record);
    ASSERT_FALSE(fields.empty());
    // The field whose update carries the change is the last one.
    const ContentSigningFieldRecord& field = fields.back();
    const ContentSigningJudgement& verdict = judged.back();
    EXPECT_EQ(field.place.following(), 0);
    EXPECT_TRUE(field.place.updateChecked);
    // A record copied onto another document than it names as the one before signing is said to
    // be so as well (late-object is built on its own first revision).
    // Where the change writes an object the signing software does not, the departure from its
    // shape is named beside it.
    std::vector<SigningUpdateChange> changes;
    bool otherDocument = false;
    std::set<int> offShape;
    for (const SigningUpdateChange& change : field.place.updateChanges) {
      if (change.kind == Kind::kOtherDocumentBefore) {
        otherDocument = true;
      } else if (change.kind == Kind::kOffShape) {
        offShape.insert(change.object);
      } else {
        changes.push_back(change);
      }
    }
    if (facts.count("object") && c.kind != Kind::kObjectDefinedLate) {
      EXPECT_EQ(offShape.count(std::stoi(facts.at("object"))), 1u) << verdict.text;
    }
    EXPECT_EQ(otherDocument, std::string(c.name) == "late-object") << verdict.text;
    ASSERT_EQ(changes.size(), 1u) << verdict.text;
    const SigningUpdateChange& change = changes[0];
    EXPECT_EQ(change.kind, c.kind) << verdict.text;
    EXPECT_EQ(change.what, c.what);
    if (c.kind == Kind::kObjectDefinedLate) {
      EXPECT_EQ(change.object, std::stoi(facts.at("object")));
    }
    if (c.kind == Kind::kAnnotationAdded) {
      EXPECT_EQ(change.page, 1);
    }
    if (c.kind == Kind::kUncoveredBytes) {
      EXPECT_EQ(change.from, std::stoll(facts.at("from")));
      EXPECT_EQ(change.to, std::stoll(facts.at("to")));
    }
    EXPECT_EQ(verdict.standing, ContentSigningStanding::kChangedAfterSigning);
    EXPECT_TRUE(Has(verdict.text, 2500)) << verdict.text;
    EXPECT_TRUE(Has(verdict.text, 2453)) << verdict.text;
  }
}

// Each verdict keeps the first of the fields after its record and a count of the rest, never the
// whole list: a forger's thousands of fields after thousands of copies of a record would make
// the lists grow with the square of the fields.
TEST_F(ContentSigningCheckTest, EachVerdictKeepsAShortListOfTheFieldsAfterIt) {
  const std::filesystem::path document = keytest::Forgery("cs-later-flood");
  const auto facts = keytest::ForgeryFacts("cs-later-flood");
  const std::size_t added = std::stoul(facts.at("copies")) + std::stoul(facts.at("dummies"));
  const std::vector<ContentSigningFieldRecord> fields = Fields(document);
  const std::vector<ContentSigningJudgement> judged =
      JudgeContentSigningFields(fields, document, record);
  ASSERT_EQ(fields.size(), added + 1);
  std::size_t withRecord = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (judged[i].standing != ContentSigningStanding::kChangedAfterSigning) continue;
    ++withRecord;
    SCOPED_TRACE(Utf16ToUtf8(fields[i].title));
    // The honest field is followed by every added field, a copy by every one but itself.
    const std::size_t after = added - (i == 0 ? 0 : 1);
    EXPECT_EQ(judged[i].found.later.size(), kMostLaterFieldsNamed);
    EXPECT_EQ(judged[i].found.laterUnnamed, after - kMostLaterFieldsNamed);
  }
  EXPECT_EQ(withRecord, 1 + std::stoul(facts.at("copies")));
}

}  // namespace
