// Blobs of every version and payload encoding, made without our code (raw little-endian bytes,
// zlib's compress2, OpenSSL's Blowfish), read by both forms of the parse; and blobs made by our
// writer, read back by the same outside means.

#include <gtest/gtest.h>

#include <string>

#include "signdata/raw_data.h"
#include "signdata/z_compression.h"
#include "tests/signdata/signdata_test_support.h"

namespace {

using namespace signdatatest;
using Points = std::vector<_tagSIGPOINTDATA>;

// A signature of 40 points in three strokes: pen-up points at 10 and 25. Their stored pressure
// is non-zero so that only the pen-up entries can make them pen-up points.
Points Signature() {
  Points points;
  for (std::uint32_t i = 0; i < 40; ++i) {
    const auto k = static_cast<std::int32_t>(i);
    points.push_back(P(500 + 7 * k, 900 - 3 * k + (k % 5) * 11, 300 + 9 * k, 1000 + 5 * i));
  }
  return points;
}
const std::vector<std::uint32_t> kPenUps = {10, 25};

// What the conversion table of each version yields for Signature() (full record form).
Points Expected(std::uint32_t version, std::uint16_t timeStep) {
  Points points = Signature();
  for (std::size_t i = 0; i < points.size(); ++i) {
    auto& p = points[i];
    if (version == 8) p.pressure = i == 0 ? 0 : 1;
    if (version != 10) p.time = static_cast<std::uint32_t>(i) * timeStep;
  }
  for (std::uint32_t index : kPenUps) points[index].pressure = 0;
  return points;
}

// The analyser's filters on a clean signature only shift the times to start at 0.
Points Filtered(Points points) {
  const std::uint32_t start = points.front().time;
  for (auto& p : points) p.time -= start;
  return points;
}

std::string Name(std::uint32_t version, std::uint16_t flags) {
  return "v" + std::to_string(version) + " flags 0x" + std::to_string(flags);
}

constexpr std::uint32_t kVersions[] = {8, 9, 10};
constexpr std::uint16_t kFlags[] = {0x0000, 0x0008, 0x0200, 0x0208};

TEST(BlobRoundTrip, IndependentlyMadeBlobsParseInBothForms) {
  for (std::uint32_t version : kVersions) {
    for (std::uint16_t flags : kFlags) {
      SCOPED_TRACE(Name(version, flags));
      reference::HeaderFields h;
      h.version = version;
      h.flags = flags;
      h.deviceType = 58;
      h.xResolution = 1200;
      h.yResolution = 1100;
      h.padWidth = 2400;
      h.padHeight = 1600;
      h.timeStep = 5;
      h.penUpCount = 2;
      h.penDownCount = 38;
      h.maxPressure = 1000;
      const auto raw = R(Signature());
      const auto plain = reference::Payload(version, raw, kPenUps);
      std::vector<std::uint8_t> blob = reference::Blob(h, plain, SignDataKey());
      const std::vector<std::uint8_t> original = blob;

      FakeOwner owner;
      CRawData analyser(2, &owner);
      HRESULT status = 1;
      auto points = analyser.ParseBlob(blob, &status);
      ASSERT_TRUE(points);
      EXPECT_EQ(*points, Filtered(Expected(version, 5)));
      EXPECT_EQ(status, flags == 0 ? E_FAIL : S_OK);  // only a decoding step reports success
      EXPECT_EQ(owner.side2, 1000);
      EXPECT_EQ(owner.side1, 0);
      EXPECT_EQ(analyser.GetTimeStep(), 5);
      EXPECT_EQ(analyser.GetDeviceType(), 58);
      EXPECT_EQ(analyser.GetXResolution(), 1200.0);
      EXPECT_EQ(analyser.GetYResolution(), 1100.0);
      EXPECT_EQ(analyser.GetPadWidth(), 2400.0);
      EXPECT_EQ(analyser.GetPadHeight(), 1600.0);
      if (version == 8) {  // the analyser clears the version-8 blob's maximum pressure
        EXPECT_EQ(blob[26], 0);
        EXPECT_EQ(blob[27], 0);
        blob[26] = original[26];
        blob[27] = original[27];
      }
      EXPECT_EQ(blob, original);

      CRawData verifier;
      auto unfiltered = verifier.ParseBlob(blob);
      if (!(flags & 0x0200)) {
        EXPECT_FALSE(unfiltered) << "the verifier reads compressed payloads only";
        continue;
      }
      ASSERT_TRUE(unfiltered);
      Points expected = Expected(version, 5);
      expected.push_back({});  // A / 2 = 1 zero record: the converter's pen-up entry space
      EXPECT_EQ(*unfiltered, expected);

      // The verifier loads its points with the pressure rescaled to 1 ... 1023.
      ASSERT_EQ(verifier.LoadPoints(*unfiltered, false), S_OK);
      EXPECT_EQ(verifier.GetCount(), 40);
      for (const auto& p : verifier.GetPoints()) {
        if (p.pressure == 0) continue;
        EXPECT_GE(p.pressure, 1);
        EXPECT_LE(p.pressure, 1023);
      }
    }
  }
}

TEST(BlobRoundTrip, OurWriterMatchesTheIndependentBytes) {
  Points points = Signature();
  points[0].pressure = 0;  // the writer reports point 0 as pen-up
  for (std::uint32_t index : kPenUps) points[index].pressure = 0;
  const auto key = SignDataKey();

  for (std::uint32_t version : kVersions) {
    for (std::uint16_t flags : kFlags) {
      SCOPED_TRACE(Name(version, flags));
      CRawData record;
      ASSERT_TRUE(record.SetPoints(points));
      ASSERT_EQ(record.GetPenUpCount(), 2);
      ASSERT_EQ(record.GetPenDownCount(), 38);
      record.SetTimeStep(5);
      record.SetXResolution(1200.7);  // truncated into the header
      record.SetPadWidth(2400.0);

      const std::vector<std::uint8_t> plain = version == 8   ? record.BuildPayloadV8()
                                              : version == 9 ? record.BuildPayloadV9()
                                                             : record.BuildPayloadV10();
      EXPECT_EQ(plain, reference::Payload(version, R(points), kPenUps));

      std::vector<std::uint8_t> payload = plain;
      if (flags & 0x0200) {
        std::vector<std::uint8_t> packed(plain.size() + 64);
        std::size_t produced = 0;
        ASSERT_EQ(CZCompression::Compress(packed, plain, produced), 0);
        packed.resize(produced);
        payload = packed;
      }
      if (flags & 0x0008) {
        std::vector<std::uint8_t> enciphered;
        ASSERT_EQ(CRawData::EncryptPayload(payload, enciphered), S_OK);
        EXPECT_EQ(enciphered, reference::OpenSslBlowfish(key, payload, true));
        payload = enciphered;
      }
      const auto blob = record.BuildBlob(payload, flags, 21, version);
      ASSERT_TRUE(blob);

      reference::HeaderFields h;
      h.version = version;
      h.deviceType = 21;
      h.flags = flags;
      h.xResolution = 1200;
      h.padWidth = 2400;
      h.timeStep = 5;
      h.penUpCount = 2;
      h.penDownCount = 38;
      h.maxPressure = version == 8 ? 0 : 255;
      const auto header = reference::Header(h);
      ASSERT_GE(blob->size(), header.size());
      EXPECT_TRUE(std::equal(header.begin(), header.end(), blob->begin()));

      // Read back by outside means: OpenSSL's Blowfish, zlib's uncompress.
      std::vector<std::uint8_t> back(blob->begin() + 28, blob->end());
      if (flags & 0x0008) back = reference::OpenSslBlowfish(key, back, false);
      if (flags & 0x0200) back = reference::ZlibUncompress(back, plain.size());
      back.resize(plain.size());
      EXPECT_EQ(back, plain);
    }
  }
}

TEST(BlobRoundTrip, DecryptPayloadUsesTheBuiltInKey) {
  const auto key = SignDataKey();
  ASSERT_EQ(key.size(), 56u);
  std::vector<std::uint8_t> data(37);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 13);
  const auto enciphered = reference::OpenSslBlowfish(key, data, true);  // zero-padded to 40

  std::vector<std::uint8_t> deciphered;
  ASSERT_EQ(CRawData::DecryptPayload(enciphered, deciphered), S_OK);
  std::vector<std::uint8_t> padded = data;
  padded.resize(40, 0);
  EXPECT_EQ(deciphered, padded);

  // A payload cut inside its last block is deciphered from a zero-padded copy.
  const std::vector<std::uint8_t> cut(enciphered.begin(), enciphered.begin() + 35);
  ASSERT_EQ(CRawData::DecryptPayload(cut, deciphered), S_OK);
  EXPECT_EQ(deciphered.size(), 40u);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 32, deciphered.begin()));

  std::vector<std::uint8_t> out = {1, 2, 3};
  EXPECT_EQ(CRawData::DecryptPayload({}, out), E_FAIL);
  EXPECT_EQ(CRawData::EncryptPayload({}, out), E_FAIL);
  EXPECT_TRUE(out.empty());
}

}  // namespace
