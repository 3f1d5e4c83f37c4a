// Documents changed after signing and byte ranges of odd shapes (tests/fixtures/
// make_changed_pdfs.py: openssl signatures, updates by a raw writer, checked with qpdf), through
// the verification reader; and the work one document's checks share.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"
#include "tests/verify/signatures/signed_fixtures.h"
#include "verify/hex_text.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/signature_field_info.h"
#include "verify/signatures/byte_range.h"
#include "verify/signatures/byte_range_verification.h"
#include "verify/signatures/document_verification.h"
#include "verify/signatures/pdf_signature_dictionary.h"
#include "verify/text_convert.h"

namespace {

class ChangedDocuments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures = &verifytest::GetChangedFixtures("changed-unit"); }
  static const verifytest::SignedFixtures* fixtures;
};
const verifytest::SignedFixtures* ChangedDocuments::fixtures = nullptr;

TEST_F(ChangedDocuments, StatusShapeAndWhatTheRecordHolds) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  struct Case {
    const char* name;
    int status;
    bool valid;
    RangeShape shape;
    const char16_t* declaredName;  // what the newest dictionary declares
  } cases[] = {
      {"signed", 0, true, RangeShape::kSignature, u"Anna Example"},
      {"appended", 1, true, RangeShape::kSignature, u"Anna Example"},
      {"incremental", 1, true, RangeShape::kSignature, u"Anna Example"},
      // The reader reads the newest dictionary; which one was signed is the field check's
      // question (it reads the signed revision).
      {"replaced", 1, true, RangeShape::kSignature, u"Mallory Example"},
      {"not-from-start", 2, false, RangeShape::kNotFromStart, u"Anna Example"},
      {"gap-larger", 2, false, RangeShape::kGapNotContents, u"Anna Example"},
      {"overlapping", 2, false, RangeShape::kOverlapping, u"Anna Example"},
      {"three-ranges", 2, false, RangeShape::kNotTwoRanges, u"Anna Example"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const verifytest::SignedFixture& fixture = fixtures->byName.at(c.name);
    SignatureFieldInfo record;
    record.trustStoreFolder = fixtures->trustFolder;
    bool valid = !c.valid;
    int status = -1;
    const HRESULT result =
        VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(valid, c.valid);
    EXPECT_EQ(result, c.valid ? S_OK : E_FAIL);
    EXPECT_EQ(record.rangeShape, c.shape);
    EXPECT_EQ(record.name, c.declaredName);
    if (c.valid) {
      EXPECT_EQ(record.signedEnd < record.fileSize, c.status == 1);
      EXPECT_TRUE(record.trusted) << Utf16ToUtf8(record.trustProblem);
    }
  }
}

TEST_F(ChangedDocuments, OddRangesAreRefusedWhateverTheCryptographySays) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  for (const char* name : {"not-from-start", "gap-larger", "overlapping", "three-ranges"}) {
    SCOPED_TRACE(name);
    const verifytest::SignedFixture& fixture = fixtures->byName.at(name);
    // The signature itself holds over the bytes the (first two) ranges name.
    SignatureFieldInfo record;
    ASSERT_EQ(ReadPdfSignatureDictionary(record, fixture.dictionary), S_OK);
    int status = -1;
    EXPECT_EQ(VerifyPkcs7Detached(record, fixture.file, HexTextToBytes(record.contents), status),
              S_OK);
    EXPECT_LE(status, 1);
    // The field is not valid all the same.
    bool valid = true;
    VerifyPdfSignatureDictionary(record, fixture.file, fixture.dictionary, valid);
    EXPECT_FALSE(valid);
  }
}

TEST_F(ChangedDocuments, OneDocumentsChecksShareDigestsAndTrustedRoots) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const verifytest::SignedFixture& fixture = fixtures->byName.at("appended");
  DocumentVerification document(fixture.file, fixtures->trustFolder);
  SignatureFieldInfo record;
  for (int i = 0; i < 3; ++i) {
    bool valid = false;
    int status = -1;
    EXPECT_EQ(VerifyPdfSignatureDictionary(record, document, fixture.dictionary, valid, &status),
              S_OK);
    EXPECT_EQ(status, 1);
  }
  EXPECT_EQ(document.trust().loads(), 1);
  const std::optional<ByteRanges> ranges = ParseByteRange(record.byteRange);
  ASSERT_TRUE(ranges);
  EXPECT_EQ(document.Hashes(*ranges).passes(), 1);
  // Digests asked for later, of other algorithms, take one more pass for all of them.
  const ALG_ID more[] = {CALG_SHA1, CALG_SHA_512, CALG_SHA_384};
  EXPECT_TRUE(document.Hashes(*ranges).Compute(more));
  EXPECT_EQ(document.Hashes(*ranges).passes(), 2);
  EXPECT_EQ(document.Hashes(*ranges).Digest(CALG_SHA1).size(), 20u);
  EXPECT_EQ(document.Hashes(*ranges).passes(), 2);
}

}  // namespace
