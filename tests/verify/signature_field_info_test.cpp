/*
 * Pins down the state of a signature record: what a fresh one holds, what Reset() clears or keeps,
 * and that a newly set signer certificate replaces the former bytes instead of adding to them.
 */
#include "verify/signature_field_info.h"

#include <gtest/gtest.h>

#include "verify/report_sink.h"

namespace {

TEST(SignatureFieldInfo, FreshRecordHasTheResetState) {
  CapturingReportSink sink;
  SignatureFieldInfo record(&sink);
  EXPECT_EQ(record.sdVersion, u"10");
  // The status starts as a failure, so a record that no check has written to cannot read as S_OK.
  EXPECT_EQ(record.hash2Status, E_FAIL);
  EXPECT_FALSE(record.showErrors);
  EXPECT_FALSE(record.keyIsPkcs12);
  EXPECT_FALSE(record.present);
  EXPECT_EQ(record.ownerWindow, &sink);
  EXPECT_TRUE(record.byteRange.empty() && record.contents.empty() && record.checksum.empty() &&
              record.signer.empty() && record.signerCertificate.empty());
  // The pad-security part is what the dialogs receive on its own.
  PadSecurityInfo& pad = record;
  // Equal addresses, unlike equal values, show that pad is the record's own storage and not a
  // copy: a status written through one is seen through the other.
  EXPECT_EQ(&pad.hash2Status, &record.hash2Status);
}

// Every field gets a value that differs from its default first; otherwise a kept field and a
// cleared one would look the same after Reset().
TEST(SignatureFieldInfo, ResetKeepsChecksumKeyKindOwnerAndTrustFolder) {
  SignatureFieldInfo record;
  record.checksum = u"abc";
  record.keyIsPkcs12 = true;
  record.showErrors = true;
  record.trustStoreFolder = "/some/folder";
  record.name = u"Signer";
  record.sdVersion = u"11";
  record.hash2Status = S_OK;
  record.contentLength = 7;
  record.present = true;
  record.hash1Computed = u"AA";
  record.trusted = true;
  record.trustProblem = u"x";
  record.SetSignerCertificate({1, 2, 3});
  record.Reset();
  EXPECT_EQ(record.checksum, u"abc");
  EXPECT_TRUE(record.keyIsPkcs12);
  EXPECT_TRUE(record.showErrors);
  EXPECT_EQ(record.trustStoreFolder, "/some/folder");
  EXPECT_TRUE(record.name.empty());
  // Cleared does not mean zero or empty for these two: u"11" goes back to u"10", and S_OK back to
  // E_FAIL, as in a fresh record.
  EXPECT_EQ(record.sdVersion, u"10");
  EXPECT_EQ(record.hash2Status, E_FAIL);
  EXPECT_EQ(record.contentLength, 0u);
  EXPECT_FALSE(record.present);
  EXPECT_TRUE(record.hash1Computed.empty());
  EXPECT_TRUE(record.signerCertificate.empty());
  EXPECT_FALSE(record.trusted);
  EXPECT_TRUE(record.trustProblem.empty());
}

TEST(SignatureFieldInfo, SetSignerCertificateReplacesTheBytes) {
  SignatureFieldInfo record;
  record.SetSignerCertificate({1, 2, 3});
  record.SetSignerCertificate({4, 5});
  EXPECT_EQ(record.signerCertificate, (std::vector<std::uint8_t>{4, 5}));
  // An empty list is a valid argument and removes the certificate that was set before.
  record.SetSignerCertificate({});
  EXPECT_TRUE(record.signerCertificate.empty());
}

}  // namespace
