// The blob parse: record forms, pen-up entries, the analyser's filters, and hostile blobs.

#include <gtest/gtest.h>

#include "signdata/raw_data.h"
#include "tests/signdata/signdata_test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;

std::vector<std::uint32_t> Times(const Points& points) {
  std::vector<std::uint32_t> out;
  for (const auto& p : points) out.push_back(p.time);
  return out;
}

std::vector<std::int32_t> Pressures(const Points& points) {
  std::vector<std::int32_t> out;
  for (const auto& p : points) out.push_back(p.pressure);
  return out;
}

std::optional<Points> ParseAnalyser(std::vector<std::uint8_t> blob) {
  CRawData record(1, nullptr);
  return record.ParseBlob(blob);
}

TEST(ParseFilters, TimeOrderGapsAndFinalPenUp) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> times;
    std::int32_t lastPressure;
    std::vector<std::uint32_t> expectedTimes;
  };
  std::vector<std::uint32_t> gap(12), nearGap(12);
  for (std::uint32_t i = 0; i < 12; ++i) {
    // Points 9 and 10 lie 3,600,000 (3,599,999) ms apart.
    gap[i] = 4 * i + (i >= 10 ? 3'600'000u - 4 : 0u);
    nearGap[i] = 4 * i + (i >= 10 ? 3'599'999u - 4 : 0u);
  }
  std::vector<std::uint32_t> nearExpected(nearGap);
  const Case cases[] = {
      {"a point whose time runs backwards is dropped",
       {100, 104, 108, 103, 112},
       50,
       {0, 4, 8, 12}},
      {"a gap of an hour ends the signature", gap, 50, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}},
      {"a gap just under an hour keeps all", nearGap, 50, nearExpected},
      {"a final pen-up point is dropped", {7, 11, 15, 19}, 0, {0, 4, 8}},
      {"equal times are kept", {5, 5, 5}, 9, {0, 0, 0}},
      {"times before the first are dropped", {50, 10, 20, 60}, 9, {0, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Points points;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      points.push_back(P(10 + static_cast<std::int32_t>(i), 20, 300, c.times[i]));
    }
    points.back().pressure = c.lastPressure;
    const auto parsed = ParseAnalyser(V10Blob(points));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Times(*parsed), c.expectedTimes);
  }
}

TEST(ParseFilters, ASinglePenUpPointYieldsNoPoints) {
  EXPECT_FALSE(ParseAnalyser(V10Blob({P(5, 5, 0, 10)})));
  EXPECT_TRUE(ParseAnalyser(V10Blob({P(5, 5, 1, 10)})));
}

TEST(ParseForms, RecordFormsAndPenUpEntries) {
  // Three points, A = 1 pen-up entry, B = 2: the full form holds 3 records, the short form 2.
  const Points stored = {P(1, 2, 77, 40), P(3, 4, 88, 44), P(5, 6, 99, 48)};
  struct Case {
    const char* what;
    std::uint32_t version;
    bool full;
    std::vector<std::uint32_t> entries;
    std::vector<std::int32_t> pressures;  // after the analyser's filters
  };
  const Case cases[] = {
      {"v8 full: 0 for point 0, else 1", 8, true, {1}, {0, 0, 1}},
      // Point 2 is not read (all zero, its time runs backwards: dropped), then the final pen-up.
      {"v8 short", 8, false, {1}, {0}},
      {"v9 full: as stored", 9, true, {2}, {77, 88}},
      {"v9 short: 0 for point 0, else 1", 9, false, {2}, {0, 1}},
      {"v10 full: point 0 keeps its pressure", 10, true, {2}, {77, 88}},
      {"entry 0 clears point 0", 10, true, {0}, {0, 88, 99}},
      {"entry beyond A + B changes nothing", 10, true, {3}, {77, 88, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reference::HeaderFields h;
    h.version = c.version;
    h.timeStep = 4;
    h.penUpCount = 1;
    h.penDownCount = 2;
    const auto raw = R(stored);
    // The short form is what a payload of at most (A + B) x 8 bytes holds.
    std::vector<std::uint8_t> payload =
        reference::Payload(c.version, std::span(raw).first(c.full ? 3 : 2), c.entries);
    if (!c.full) payload.resize(std::min<std::size_t>(payload.size(), 3 * 8));
    const auto parsed = ParseAnalyser(reference::Blob(h, payload, {}));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(Pressures(*parsed), c.pressures);
    for (std::size_t i = 0; i < parsed->size(); ++i) {
      EXPECT_EQ((*parsed)[i].x, stored[i].x);
      EXPECT_EQ((*parsed)[i].time, c.version == 10 ? stored[i].time - stored[0].time : 4 * i);
    }
  }
}

TEST(ParseForms, Version10ShortFormClearsPointZero) {
  // A = 3, B = 3: a payload of (A + B) x 8 = 48 bytes takes the short form, three records.
  const Points stored = {P(1, 2, 77, 40), P(3, 4, 88, 44), P(5, 6, 99, 48)};
  reference::HeaderFields h;
  h.penUpCount = 3;
  h.penDownCount = 3;
  const auto parsed = ParseAnalyser(reference::Blob(h, reference::Payload(10, R(stored), {}), {}));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Pressures(*parsed), (std::vector<std::int32_t>{0, 88, 99}));
}

TEST(ParseForms, Version8WithoutPenUpsGivesTheSamePointsInEitherForm) {
  const Points stored = {P(1, 2, 0, 0), P(3, 4, 0, 0), P(5, 6, 0, 0)};
  reference::HeaderFields h;
  h.version = 8;
  h.penDownCount = 3;
  const auto shortPayload = reference::Payload(8, R(stored), {});  // exactly B x 8 bytes
  auto fullPayload = shortPayload;
  fullPayload.resize(fullPayload.size() + 8);  // one more byte than B x 8 selects the full form
  const auto a = ParseAnalyser(reference::Blob(h, shortPayload, {}));
  const auto b = ParseAnalyser(reference::Blob(h, fullPayload, {}));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->size(), 3u);
}

TEST(ParseBlob, Version8ClearsTheBlobsMaximumPressureAfterPassingItOn) {
  reference::HeaderFields h;
  h.version = 8;
  h.penDownCount = 3;
  h.maxPressure = 500;
  std::vector<std::uint8_t> blob = reference::Blob(h, reference::Payload(8, R(Line(3)), {}), {});
  FakeOwner owner;
  CRawData record(1, &owner);
  ASSERT_TRUE(record.ParseBlob(blob));
  EXPECT_EQ(owner.side1, 500);
  EXPECT_EQ(blob[26] | blob[27] << 8, 0);
  ASSERT_TRUE(record.ParseBlob(blob));
  EXPECT_EQ(owner.side1, 0);
}

TEST(ParseBlob, Version11IsRefusedByTheAnalyserOnly) {
  reference::HeaderFields h;
  h.version = 11;
  h.flags = 0x0200;
  h.penDownCount = 3;
  auto blob = reference::Blob(h, reference::Payload(9, R(Line(3)), {}), {});
  CRawData analyser(1, nullptr);
  HRESULT status = 0;
  EXPECT_FALSE(analyser.ParseBlob(blob, &status));
  EXPECT_EQ(status, CRawData::kStatusVersion11);

  CRawData verifier;  // dispatches every other version to the version-9 rule
  const auto points = verifier.ParseBlob(blob);
  ASSERT_TRUE(points);
  ASSERT_EQ(points->size(), 3u);
  EXPECT_EQ((*points)[2].pressure, 102);
  EXPECT_EQ((*points)[2].time, 8u);
}

TEST(ParseBlob, VerifierKeepsUnfilteredPointsAndTheConvertersBlock) {
  const Points stored = {P(1, 1, 5, 100), P(2, 2, 6, 90), P(3, 3, 7, 95), P(4, 4, 8, 99),
                         P(5, 5, 0, 200)};
  const auto blob = V10Blob(stored, {1, 2, 4}, 0x0200);
  auto copy = blob;
  CRawData verifier;
  const auto points = verifier.ParseBlob(copy);
  ASSERT_TRUE(points);
  // A + B = 5 points as converted (times unsorted, final pen-up kept), then A / 2 = 1 record.
  ASSERT_EQ(points->size(), 6u);
  EXPECT_EQ((*points)[1].time, 90u);
  EXPECT_EQ(Pressures(*points), (std::vector<std::int32_t>{5, 0, 0, 8, 0, 0}));

  CRawData buffer;
  const auto plain = buffer.ParseBlobBuffer(blob);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->size(), 5u);  // A + B only
  EXPECT_EQ(std::vector(points->begin(), points->begin() + 5), *plain);
}

TEST(ParseBlob, BlobsThatYieldNoPoints) {
  const auto valid = V10Blob(Line(5), {}, 0x0208);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> blob;
  };
  auto withVersion = [&](std::uint32_t v) {
    auto b = V10Blob(Line(5));
    b[0] = static_cast<std::uint8_t>(v);
    return b;
  };
  auto withCounts = [&](std::uint16_t a, std::uint16_t b) {
    auto blob = V10Blob(Line(5));
    blob[22] = static_cast<std::uint8_t>(a);
    blob[23] = static_cast<std::uint8_t>(a >> 8);
    blob[24] = static_cast<std::uint8_t>(b);
    blob[25] = static_cast<std::uint8_t>(b >> 8);
    return blob;
  };
  std::vector<std::uint8_t> garbage(valid.begin(), valid.begin() + 28);
  garbage.resize(100, 0xA5);
  const Case cases[] = {
      {"empty", {}},
      {"shorter than the header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 27)},
      {"header only", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 28)},
      {"unknown version 7", withVersion(7)},
      {"unknown version 12", withVersion(12)},
      {"no points announced", withCounts(0, 0)},
      {"not a zlib stream", garbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto a = c.blob;
    EXPECT_FALSE(ParseAnalyser(a));
    CRawData verifier;
    EXPECT_FALSE(verifier.ParseBlob(a));
  }
}

TEST(ParseBlob, HeaderMembersAreTakenOnlyWhenThePayloadCouldBeDeciphered) {
  reference::HeaderFields h;
  h.version = 7;  // yields no points, but the header still describes the pad
  h.timeStep = 9;
  h.padWidth = 3000;
  auto blob = reference::Blob(h, reference::Payload(10, R(Line(2)), {}), {});
  CRawData record(1, nullptr);
  EXPECT_FALSE(record.ParseBlob(blob));
  EXPECT_EQ(record.GetTimeStep(), 9);
  EXPECT_EQ(record.GetPadWidth(), 3000.0);

  h.flags = 0x0008;  // enciphered, but nothing to decipher
  auto empty = reference::Header(h);
  CRawData other(1, nullptr);
  HRESULT status = 0;
  EXPECT_FALSE(other.ParseBlob(empty, &status));
  EXPECT_EQ(status, E_FAIL);
  EXPECT_EQ(other.GetTimeStep(), 4);  // constructor value
  EXPECT_EQ(other.GetPadWidth(), 2150.0);
}

TEST(ParseBlob, ShortPayloadsAreReadOnlyAsFarAsTheyGo) {
  // The header announces 10 points and 2 pen-up entries; the payload holds 6.5 records.
  Points stored = Line(10);
  auto raw = R(stored);
  reference::HeaderFields h;
  h.penUpCount = 2;
  h.penDownCount = 8;
  auto payload = reference::Payload(10, raw, {3, 4});
  payload.resize(6 * 16 + 8);
  const auto parsed = ParseAnalyser(reference::Blob(h, payload, {}));
  ASSERT_TRUE(parsed);
  // Six records read; the entries lie beyond the payload and are not read; the rest are zero
  // points whose time (0) runs backwards and is filtered out.
  ASSERT_EQ(parsed->size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ((*parsed)[i].pressure, stored[i].pressure);
}

TEST(ParseBlob, AHugeStreamInflatesOnlyAsFarAsTheHeaderCanUse) {
  // Ten v10 records followed by 64 MB of zeros in one stream. The parse reads what ten records
  // can use and gives the same points as the plain payload.
  auto plain = reference::Payload(10, R(Line(10)), {});
  plain.resize(plain.size() + (64u << 20), 0);
  reference::HeaderFields h;
  h.flags = 0x0200;
  h.penDownCount = 10;
  auto blob = reference::Blob(h, plain, {});
  EXPECT_LT(blob.size(), 200'000u);
  const auto parsed = ParseAnalyser(blob);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->size(), 10u);
  EXPECT_EQ((*parsed)[9].x, Line(10)[9].x);
}

TEST(ParseBlob, EveryTruncationOfValidBlobsRunsClean) {
  std::vector<_tagSIGPOINTDATA> points = Line(30);
  points[7].pressure = 0;
  points[19].pressure = 0;
  for (std::uint32_t version : {8u, 9u, 10u}) {
    for (std::uint16_t flags : {0x0000, 0x0008, 0x0200, 0x0208}) {
      reference::HeaderFields h;
      h.version = version;
      h.flags = flags;
      h.penUpCount = 2;
      h.penDownCount = 28;
      const auto blob =
          reference::Blob(h, reference::Payload(version, R(points), {7, 19}), SignDataKey());
      for (std::size_t length = 0; length <= blob.size(); ++length) {
        std::vector<std::uint8_t> cut(blob.begin(),
                                      blob.begin() + static_cast<std::ptrdiff_t>(length));
        FakeOwner owner;
        CRawData analyser(1, &owner);
        CRawData verifier;
        for (CRawData* record : {&analyser, &verifier}) {
          auto copy = cut;
          const auto parsed = record->ParseBlob(copy);
          if (!parsed) continue;
          EXPECT_LE(parsed->size(), 31u);
          for (bool fullDynamic : {false, true}) {
            EXPECT_EQ(record->LoadPoints(*parsed, fullDynamic), S_OK);
            EXPECT_LE(record->GetCount(), 31);
            Rect32 r;
            record->GetBoundingRect(r);
            record->GetXRect(r, true);
            record->GetVelocityRect(&r);
          }
        }
        if (length == blob.size()) {
          auto copy = cut;
          const auto whole = analyser.ParseBlob(copy);
          ASSERT_TRUE(whole);
          EXPECT_EQ(whole->size(), 30u);
        }
      }
    }
  }
}

}  // namespace
