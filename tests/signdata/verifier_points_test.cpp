// The points of a readable blob in the verifier (VerifierBlobPoints): a payload compressed or
// stored as it stands, enciphered or not, gives the blob's points and its header's members, and
// the caller's blob stays as it was.

#include "signdata/verifier_points.h"

#include <gtest/gtest.h>

#include "tests/signdata/signdata_test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;

TEST(VerifierBlobPoints, EveryPayloadFormGivesTheBlobsPointsAndHeader) {
  // Nine points, two of them pen-up by their entries; times out of order stay as they are.
  Points stored = Line(9);
  const std::vector<std::uint32_t> penUps = {3, 6};
  for (const std::uint32_t i : penUps) stored[i].pressure = 0;
  std::swap(stored[4].time, stored[5].time);

  reference::HeaderFields h;
  h.version = 10;
  h.deviceType = 21;
  h.xResolution = 2540;
  h.yResolution = 1270;
  h.padWidth = 6000;
  h.padHeight = 3000;
  h.timeStep = 5;
  h.penUpCount = static_cast<std::uint16_t>(penUps.size());
  h.penDownCount = static_cast<std::uint16_t>(stored.size() - penUps.size());
  const auto payload = reference::Payload(10, R(stored), penUps);

  for (const std::uint16_t flags : {0x0000, 0x0008, 0x0200, 0x0208}) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
    h.flags = flags;
    const std::vector<std::uint8_t> blob = reference::Blob(h, payload, SignDataKey());
    CRawData record;
    const auto points = VerifierBlobPoints(record, blob);
    ASSERT_TRUE(points);
    // A compressed payload gives the converter's whole block: zero records may follow.
    ASSERT_GE(points->size(), stored.size());
    EXPECT_EQ(Points(points->begin(), points->begin() + static_cast<long>(stored.size())), stored);
    for (auto p = points->begin() + static_cast<long>(stored.size()); p != points->end(); ++p) {
      EXPECT_EQ(*p, _tagSIGPOINTDATA{});
    }
    EXPECT_EQ(record.GetDeviceType(), h.deviceType);
    EXPECT_EQ(record.GetXResolution(), h.xResolution);
    EXPECT_EQ(record.GetYResolution(), h.yResolution);
    EXPECT_EQ(record.GetPadWidth(), h.padWidth);
    EXPECT_EQ(record.GetPadHeight(), h.padHeight);
    EXPECT_EQ(record.GetTimeStep(), h.timeStep);
    // What the export and the graph make of them: every point of the blob counted.
    ASSERT_TRUE(record.SetPoints(*points));
    EXPECT_EQ(record.GetCount(), static_cast<std::int32_t>(stored.size()));
  }
}

TEST(VerifierBlobPoints, TheCallersBlobStaysAsItWas) {
  // The verifier's parse clears a version-8 header's maximum pressure in the blob it reads.
  reference::HeaderFields h;
  h.version = 8;
  h.flags = 0x0200;
  h.maxPressure = 500;
  h.penDownCount = 5;
  const auto blob = reference::Blob(h, reference::Payload(8, R(Line(5)), {}), {});
  const auto before = blob;
  CRawData record;
  EXPECT_TRUE(VerifierBlobPoints(record, blob));
  EXPECT_EQ(blob, before);
}

TEST(VerifierBlobPoints, BlobsThatYieldNoPoints) {
  reference::HeaderFields stored;
  stored.penDownCount = 5;
  const auto payload = reference::Payload(10, R(Line(5)), {});
  reference::HeaderFields version11 = stored;
  version11.version = 11;
  reference::HeaderFields noPoints = stored;
  noPoints.penDownCount = 0;
  const auto valid = reference::Blob(stored, payload, {});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> blob;
  };
  const Case cases[] = {
      {"shorter than a header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 27)},
      {"a header alone", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 28)},
      {"stored, of a version without a rule", reference::Blob(version11, payload, {})},
      {"stored, with no points announced", reference::Blob(noPoints, payload, {})},
      {"compressed, no zlib stream",
       [&] {
         auto blob = valid;
         blob[11] |= 0x02;  // flag 0x0200 over a payload stored as it stands
         return blob;
       }()},
  };
  for (const Case& c : cases) {
    CRawData record;
    EXPECT_FALSE(VerifierBlobPoints(record, c.blob)) << c.what;
  }
}

}  // namespace
