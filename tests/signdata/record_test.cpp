// The record's point store: counting, accessors, copies, appending, the writer's header, and
// the TIFF component it creates.

#include <gtest/gtest.h>

#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "signdata/raw_data.h"
#include "tests/signdata/signdata_test_support.h"
#include "tests/support/test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;

TEST(RawDataRecord, PointsAtTheOriginAreNotCountedAndLieBeyondTheAccessors) {
  Points points = Line(100);
  points[50] = P(0, 0, 300, 200);
  points[60].pressure = 0;
  CRawData record;
  ASSERT_TRUE(record.SetPoints(points));
  EXPECT_EQ(record.GetCount(), 99);
  EXPECT_EQ(record.GetPenUpCount(), 1);
  EXPECT_EQ(record.GetPenDownCount(), 98);
  EXPECT_EQ(record.GetPoints().size(), 99u);
  EXPECT_TRUE(record.GetPoint(98, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(record.GetPoint(99, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(record.GetPoint(-1, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(record.PointAt(50), P(0, 0, 300, 200));
  EXPECT_FALSE(record.PointAt(99));
}

TEST(RawDataRecord, PointZeroIsReportedAsPenUp) {
  CRawData record;
  ASSERT_TRUE(record.SetPoints(Points{P(1, 2, 200, 0), P(3, 4, 210, 4)}));
  std::int32_t x = 0, y = 0, pressure = -1;
  std::uint32_t time = 99;
  ASSERT_TRUE(record.GetPoint(0, &x, &y, &pressure, &time));
  EXPECT_EQ(pressure, 0);
  EXPECT_EQ(record.GetPoints()[0].pressure, 200);  // stored as it was
  EXPECT_EQ(record.GetPenDownCount(), 2);          // and counted as pen-down
  EXPECT_EQ(record.PointAt(1)->pressure, 210);
  EXPECT_EQ(record.GetPointsCopy(), (Points{P(1, 2, 200, 0), P(3, 4, 210, 4), P(0, 0, 0, 0)}));
}

TEST(RawDataRecord, EditingStaysWithinTheCount) {
  CRawData record;
  EXPECT_FALSE(record.SetPoint(0, 1, 1, 1, 1));
  EXPECT_FALSE(record.SetPenUp(0));
  EXPECT_TRUE(record.IsEmpty());
  ASSERT_TRUE(record.SetPoints(Line(3)));
  EXPECT_FALSE(record.IsEmpty());
  EXPECT_TRUE(record.SetPoint(2, 9, 9, 9, 9));
  EXPECT_TRUE(record.SetPenUp(1));
  EXPECT_FALSE(record.SetPenUp(3));
  EXPECT_EQ(record.GetPenUpCount(), 0);  // no recount
  EXPECT_EQ(record.PointAt(2), P(9, 9, 9, 9));
  EXPECT_EQ(record.PointAt(1)->pressure, 0);
  EXPECT_TRUE(record.Clear());
  EXPECT_FALSE(record.Clear());
  EXPECT_EQ(record.GetCount(), 0);
  EXPECT_TRUE(record.GetStrokeTable().empty());
  EXPECT_FALSE(record.SetPoints({}));
  EXPECT_EQ(record.LoadPoints({}, true), E_FAIL);
}

TEST(RawDataRecord, AddPointSkipsRepeatsUnlessForced) {
  CRawData record;
  EXPECT_TRUE(record.AddPoint(5, 6, 7, 0, false));
  EXPECT_TRUE(record.AddPoint(5, 6, 7, 4, false));
  EXPECT_EQ(record.GetCount(), 1);
  EXPECT_TRUE(record.AddPoint(5, 6, 7, 8, true));
  EXPECT_EQ(record.GetCount(), 2);
  EXPECT_TRUE(record.AddPoint(5, 6, 0, 12, false));
  EXPECT_EQ(record.GetPenUpCount(), 1);
  EXPECT_EQ(record.GetTotalTime(), 12u);
  // The store always ends with an all-zero record after the last point.
  EXPECT_EQ(record.GetPointsCopy().back(), P(0, 0, 0, 0));
  EXPECT_EQ(record.PointAt(2), P(5, 6, 0, 12));
}

TEST(RawDataRecord, AddPointAfterALoadGrowsTheStore) {
  // A loaded array holds exactly its records; appending must grow it, not write past it.
  CRawData record;
  ASSERT_TRUE(record.SetPoints(Line(3000)));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(record.AddPoint(1, i, 50, 20000 + i, false));
  EXPECT_EQ(record.GetCount(), 3005);
  EXPECT_EQ(record.PointAt(3004), P(1, 4, 50, 20004));
  EXPECT_EQ(record.PointAt(2999), Line(3000)[2999]);
}

TEST(RawDataRecord, AddPointTimedCountsMillisecondsFromTheFirstPoint) {
  using namespace std::chrono;
  CRawData record;
  system_clock::time_point now = system_clock::time_point{} + hours(24 * 365 * 40);
  record.SetClock([&] { return now; });
  EXPECT_EQ(record.AddPointTimed(1, 1, 10), S_OK);
  now += milliseconds(15);
  EXPECT_EQ(record.AddPointTimed(2, 1, 10), S_OK);
  EXPECT_EQ(record.AddPointTimed(2, 1, 10), S_OK);  // repeat: not stored
  now += hours(24 * 60);                            // beyond 32 bits of milliseconds
  EXPECT_EQ(record.AddPointTimed(3, 1, 10), S_OK);
  now -= hours(24 * 61);  // before the start
  EXPECT_EQ(record.AddPointTimed(4, 1, 10), S_OK);
  ASSERT_EQ(record.GetCount(), 4);
  EXPECT_EQ(record.PointAt(0)->time, 0u);
  EXPECT_EQ(record.PointAt(1)->time, 15u);
  EXPECT_EQ(record.PointAt(2)->time, 0u);
  EXPECT_EQ(record.PointAt(3)->time, 0u);
}

TEST(RawDataRecord, CopyFromTakesTheCountedPointsAndAZeroRecord) {
  Points points = Line(20);
  points[5].pressure = 0;
  CRawData source(1, nullptr);
  ASSERT_TRUE(source.SetPoints(points));  // exactly 20 records, none spare
  CRawData copy;
  ASSERT_TRUE(copy.CopyFrom(source));
  EXPECT_EQ(copy.GetCount(), 20);
  EXPECT_EQ(copy.GetPenUpCount(), 1);
  Points expected = points;
  expected.push_back({});
  EXPECT_EQ(copy.GetPointsCopy(), expected);
  EXPECT_EQ(copy.GetTotalTime(), source.GetTotalTime());

  ASSERT_TRUE(copy.CopyFrom(copy));  // from itself
  EXPECT_EQ(copy.GetPointsCopy(), expected);

  CRawData empty;
  EXPECT_FALSE(copy.CopyFrom(empty));
  EXPECT_EQ(copy.GetCount(), 0);
}

TEST(RawDataRecord, BuildBlobWritesTheDevicesMaximumPressure) {
  struct Case {
    std::uint32_t version;
    std::uint16_t deviceType;
    std::uint16_t maxPressure;
  };
  const Case cases[] = {{8, 58, 0},   {8, 5, 0},     {9, 58, 1000}, {9, 11, 0},
                        {10, 5, 128}, {10, 6, 64},   {10, 7, 0},    {10, 9, 0},
                        {10, 158, 0}, {10, 10, 255}, {10, 21, 255}, {9, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "v" << c.version << " device " << c.deviceType);
    CRawData record;
    ASSERT_TRUE(record.SetPoints(Line(4)));
    const auto blob =
        record.BuildBlob(std::vector<std::uint8_t>{1, 2, 3}, 0x0200, c.deviceType, c.version);
    ASSERT_TRUE(blob);
    ASSERT_EQ(blob->size(), 31u);
    const auto header = SignDataHeader::Read(*blob);
    EXPECT_EQ(header->maxPressure, c.maxPressure);
    EXPECT_EQ(header->deviceType, c.deviceType);
    EXPECT_EQ(header->formatWord, 1u);
    EXPECT_EQ(header->flags, 0x0200);
    EXPECT_EQ(record.GetDeviceType(), c.version == 8 ? 6 : c.deviceType);
  }
}

TEST(RawDataRecord, BuildBlobRefusesWhatItCannotDescribe) {
  CRawData record;
  EXPECT_FALSE(record.BuildBlob({}, 0, 6, 10));
  ASSERT_TRUE(record.SetPoints(Line(70000)));  // more points than the 16-bit count holds
  EXPECT_FALSE(record.BuildBlob(record.BuildPayloadV10(), 0, 6, 10));
}

TEST(RawDataRecord, BuiltPayloadsParseBackToTheRecordsPoints) {
  Points points = Line(25);
  points[9].pressure = 0;
  points[17].pressure = 0;
  CRawData record;
  ASSERT_TRUE(record.SetPoints(points));
  auto blob = record.BuildBlob(record.BuildPayloadV10(), 0, 6, 10);
  ASSERT_TRUE(blob);
  CRawData reader(1, nullptr);
  const auto parsed = reader.ParseBlob(*blob);
  ASSERT_TRUE(parsed);
  Points expected = points;
  expected[0].pressure = 0;
  EXPECT_EQ(*parsed, expected);
}

TEST(RawDataRecord, TiffComponentIsCreatedOrSilentlyLeftNull) {
  {
    CRawData record;
    EXPECT_NE(record.GetTiffComponent(), nullptr);
  }
  {
    testsupport::ScratchDir empty("signdata-no-components");
    const auto saved = components::ComponentDirectory();
    components::SetComponentDirectory(empty.path());
    CRawData record(1, nullptr);
    EXPECT_EQ(record.GetTiffComponent(), nullptr);
    ASSERT_TRUE(record.SetPoints(Line(3)));  // the record works without it
    components::SetComponentDirectory(saved);
  }
  {
    components::RegisterFactory(components::kClsidGrennix,
                                [] { return std::unique_ptr<components::IComponent>(); });
    CRawData record;
    EXPECT_EQ(record.GetTiffComponent(), nullptr);
    components::RegisterFactory(components::kClsidGrennix, {});
  }
}

}  // namespace
