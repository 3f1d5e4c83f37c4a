#include <gtest/gtest.h>

#include <vector>

#include "platform/deployment/secrets.h"
#include "tests/support/secrets_file.h"

TEST(Deployment, SignDataKeyIsRebuiltFromTheConfiguredFile) {
  std::vector<std::uint8_t> expected = testsupport::SecretFromFile("sign_data_key");
  ASSERT_EQ(expected.size(), deployment::kSignDataKeySize);
  const std::uint8_t* key = BuildSignDataKey();
  EXPECT_EQ(std::vector<std::uint8_t>(key, key + deployment::kSignDataKeySize), expected);
  EXPECT_EQ(BuildSignDataKey(), key);  // one static buffer
}

TEST(Deployment, TiffSealKeyIsRevealedAndIsNotTheDocumentSealKey) {
  const std::vector<std::uint8_t> expected = testsupport::SecretFromFile("tiff_seal_key");
  ASSERT_EQ(expected.size(), deployment::kTiffSealKeySize);
  std::vector<std::uint8_t> key(deployment::kTiffSealKeySize);
  deployment::RevealTiffSealKey(key.data());
  EXPECT_EQ(key, expected);
  EXPECT_NE(key, testsupport::SecretFromFile("seal_key"));
}
