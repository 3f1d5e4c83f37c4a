// The TIFF signing component over TIFF files written by the fixture generator (struct by
// struct, both byte orders, the seal computed by Python's hmac): the integrity status, the
// signatures of each page, the embedded PDF, and the format readers on damaged input.

#include "platform/components/grennix/grennix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/components/grennix/grennix_format.h"
#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"

namespace {

using namespace verifiertest;
using components::ComPtr;
using components::IGrennix;

ComPtr<IGrennix> Grennix() {
  ComPtr<IGrennix> grennix;
  EXPECT_EQ(components::CreateInstance(components::kClsidGrennix, grennix), S_OK);
  return grennix;
}

std::int32_t Status(IGrennix& grennix, const std::vector<std::uint8_t>& file) {
  std::int32_t status = -1;
  EXPECT_EQ(grennix.GetIntegrityStatus(file, &status), S_OK);
  return status;
}

TEST(Grennix, IntegrityStatusOfEachFile) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  struct Case {
    const char* file;
    std::int32_t status;
  };
  const Case cases[] = {
      {"sealed.tif", 0},
      {"sealed-be.tif", 0},
      {"embedded.tif", 0},
      {"sealed-changed.tif", 1},
      {"sealed-appended.tif", 1},
      {"plain.tif", 2},
      {"sealed-brokenchain.tif", 3},
      {"garbage.pdf", 3},
      {"sealed-badseal.tif", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Status(*grennix, testsupport::ReadFile(Document(c.file))), c.status);
  }
  // Every single byte counts, the seal's own directory entry included.
  const auto sealed = testsupport::ReadFile(Document("sealed.tif"));
  for (std::size_t at : {std::size_t{3}, sealed.size() / 2, sealed.size() - 1}) {
    auto changed = sealed;
    changed[at] ^= 0x01;
    EXPECT_NE(Status(*grennix, changed), 0) << at;
  }
  std::int32_t status = -1;
  EXPECT_EQ(grennix->GetIntegrityStatus({}, &status), E_INVALIDARG);
  EXPECT_EQ(grennix->GetIntegrityStatus(sealed, nullptr), E_POINTER);
}

TEST(Grennix, SignaturesOfEachPage) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  for (const char* file : {"sealed.tif", "sealed-be.tif"}) {
    SCOPED_TRACE(file);
    const auto tiff = testsupport::ReadFile(Document(file));
    std::int32_t count = -1;
    ASSERT_EQ(grennix->SelectPage(1), S_OK);
    ASSERT_EQ(grennix->GetSignatureCount(tiff, &count), S_OK);
    EXPECT_EQ(count, 2);

    std::vector<std::uint8_t> data;
    std::u16string user, identification;
    std::int32_t kind = 0;
    ASSERT_EQ(grennix->GetSignature(tiff, &data, &user, &identification, &kind, 0), S_OK);
    std::vector<std::uint8_t> expected(64);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(data, expected);
    EXPECT_EQ(user, u"anna           desk-07        ");
    EXPECT_EQ(identification, u"ID7|230115143005|29");
    EXPECT_EQ(kind, 97);
    std::int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(grennix->GetSignatureRect(tiff, &l, &t, &r, &b, 1), S_OK);
    EXPECT_EQ(std::vector<std::int32_t>({l, t, r, b}),
              std::vector<std::int32_t>({220, 200, 360, 260}));
    EXPECT_EQ(grennix->GetSignature(tiff, &data, &user, &identification, &kind, 5), E_FAIL);
    EXPECT_EQ(grennix->GetSignatureRect(tiff, &l, &t, &r, &b, 2), E_FAIL);

    ASSERT_EQ(grennix->SelectPage(2), S_OK);
    ASSERT_EQ(grennix->GetSignatureCount(tiff, &count), S_OK);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(grennix->GetSignature(tiff, &data, &user, &identification, &kind, 0), S_OK);
    EXPECT_EQ(data, std::vector<std::uint8_t>(33, 0x55));
    EXPECT_EQ(kind, 12);

    // A page the file does not have.
    ASSERT_EQ(grennix->SelectPage(3), S_OK);
    EXPECT_EQ(grennix->GetSignatureCount(tiff, &count), E_FAIL);
    EXPECT_EQ(grennix->SelectPage(0), E_INVALIDARG);
  }
  // A TIFF without the component's tags has no signatures.
  std::int32_t count = -1;
  ASSERT_EQ(grennix->SelectPage(1), S_OK);
  ASSERT_EQ(grennix->GetSignatureCount(testsupport::ReadFile(Document("plain.tif")), &count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST(Grennix, TheEmbeddedPdf) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  std::vector<std::uint8_t> data;
  std::u16string user = u"x", identification = u"y";
  std::int32_t kind = 0;
  ASSERT_EQ(grennix->GetSignature(testsupport::ReadFile(Document("embedded.tif")), &data, &user,
                                  &identification, &kind, components::kGrennixEmbeddedPdfSlot),
            S_OK);
  EXPECT_EQ(kind, components::kGrennixEmbeddedPdfKind);
  EXPECT_EQ(data, testsupport::ReadFile(Document("signed-one.pdf")));
  EXPECT_TRUE(user.empty());
  EXPECT_TRUE(identification.empty());
  EXPECT_EQ(grennix->GetSignature(testsupport::ReadFile(Document("sealed.tif")), &data, &user,
                                  &identification, &kind, components::kGrennixEmbeddedPdfSlot),
            E_FAIL);
}

// A minimal little-endian TIFF with one directory of the given entries (tag, type, count,
// value or offset) and `tail` after it.
std::vector<std::uint8_t> TinyTiff(const std::vector<std::array<std::uint32_t, 4>>& entries,
                                   std::uint32_t next = 0,
                                   const std::vector<std::uint8_t>& tail = {}) {
  std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  put16(static_cast<std::uint32_t>(entries.size()));
  for (const auto& e : entries) {
    put16(e[0]);
    put16(e[1]);
    put32(e[2]);
    put32(e[3]);
  }
  put32(next);
  out.insert(out.end(), tail.begin(), tail.end());
  return out;
}

TEST(GrennixFormat, DirectoryChainsAndValuesOutsideTheFile) {
  grennix::TiffContainer container;
  EXPECT_EQ(grennix::ParseTiffContainer(std::vector<std::uint8_t>{'I', 'I', 42, 0}, container),
            grennix::TiffParse::kNotTiff);
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{256, 4, 1, 10}}), container),
            grennix::TiffParse::kOk);
  ASSERT_EQ(container.pages.size(), 1u);
  EXPECT_EQ(container.pages[0].entries[0].valueOffset, 18u);
  // The chain points back at the first directory.
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{256, 4, 1, 10}}, 8), container),
            grennix::TiffParse::kMalformed);
  // The next directory lies beyond the end.
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{256, 4, 1, 10}}, 4000), container),
            grennix::TiffParse::kMalformed);
  // A value of 2^32 - 1 bytes, and one whose offset lies beyond the end.
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{61244, 7, 0xFFFFFFFF, 30}}), container),
            grennix::TiffParse::kMalformed);
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{61244, 7, 8, 0xFFFFFFF0}}), container),
            grennix::TiffParse::kMalformed);
  // An unknown type is skipped, whatever its count says.
  EXPECT_EQ(grennix::ParseTiffContainer(TinyTiff({{300, 99, 0xFFFFFFFF, 0xFFFFFFFF}}), container),
            grennix::TiffParse::kOk);
  // A directory count running past the end of the file.
  auto cut = TinyTiff({{256, 4, 1, 10}, {257, 4, 1, 10}});
  cut.resize(20);
  EXPECT_EQ(grennix::ParseTiffContainer(cut, container), grennix::TiffParse::kMalformed);
}

std::vector<std::uint8_t> Records(std::uint16_t count, std::vector<std::uint8_t> body) {
  std::vector<std::uint8_t> out = {'G', 'R', 'X', 'S', 1, 0, static_cast<std::uint8_t>(count), 0};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> Record(std::uint16_t slot, std::uint32_t dataLength,
                                 std::size_t dataPresent) {
  std::vector<std::uint8_t> r(2 + 4 + 16 + 2 + 2 + 4, 0);
  r[0] = static_cast<std::uint8_t>(slot);
  std::memcpy(&r[26], &dataLength, 4);
  r.insert(r.end(), dataPresent, 0xAB);
  return r;
}

TEST(GrennixFormat, SignatureRecordsAreReadOnlyWhenWhole) {
  auto one = Records(1, Record(3, 5, 5));
  auto parsed = grennix::ParseSignatureRecords(one);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 1u);
  EXPECT_EQ((*parsed)[0].slot, 3);
  EXPECT_EQ((*parsed)[0].signData, std::vector<std::uint8_t>(5, 0xAB));

  auto two = Record(0, 1, 1);
  auto second = Record(0, 1, 1);
  two.insert(two.end(), second.begin(), second.end());
  const std::vector<std::vector<std::uint8_t>> bad = {
      Records(1, Record(3, 6, 5)),           // data longer than the block
      Records(1, Record(3, 0xFFFFFFFF, 5)),  // a huge length
      Records(2, Record(3, 5, 5)),           // fewer records than counted
      Records(1, Record(10, 1, 1)),          // slot 10
      Records(2, two),                       // the same slot twice
      Records(11, {}),                       // more than ten records
      [&] {
        auto extra = one;
        extra.push_back(0);
        return extra;
      }(),  // bytes after the last record
      {'G', 'R', 'X'},
  };
  for (const auto& block : bad) EXPECT_FALSE(grennix::ParseSignatureRecords(block));
}

// A page's directory read on its own is the one the whole file's reading finds, for every page
// of files in both byte orders and of many pages.
TEST(GrennixFormat, APageDirectoryReadAloneIsThePageOfTheWholeFile) {
  for (const auto& path :
       {Document("sealed.tif"), Document("sealed-be.tif"), HostileSourceDir() / "tiff-10000.tif"}) {
    SCOPED_TRACE(path.filename().string());
    const auto file = testsupport::ReadFile(path);
    grennix::TiffContainer container;
    ASSERT_EQ(grennix::ParseTiffContainer(file, container), grennix::TiffParse::kOk);
    for (std::size_t page = 1; page <= container.pages.size(); page += 1 + page / 4) {
      SCOPED_TRACE(page);
      bool littleEndian = !container.littleEndian;
      grennix::TiffDirectory directory;
      ASSERT_EQ(grennix::FindPageDirectory(file, page, littleEndian, directory),
                grennix::TiffParse::kOk);
      EXPECT_EQ(littleEndian, container.littleEndian);
      const grennix::TiffDirectory& whole = container.pages[page - 1];
      EXPECT_EQ(directory.offset, whole.offset);
      ASSERT_EQ(directory.entries.size(), whole.entries.size());
      for (std::size_t e = 0; e < whole.entries.size(); ++e) {
        EXPECT_EQ(directory.entries[e].tag, whole.entries[e].tag);
        EXPECT_EQ(directory.entries[e].valueOffset, whole.entries[e].valueOffset);
        EXPECT_EQ(directory.entries[e].valueSize, whole.entries[e].valueSize);
      }
    }
    bool littleEndian = true;
    grennix::TiffDirectory directory;
    EXPECT_EQ(grennix::FindPageDirectory(file, container.pages.size() + 1, littleEndian, directory),
              grennix::TiffParse::kNoPage);
    EXPECT_EQ(grennix::FindPageDirectory(file, 0, littleEndian, directory),
              grennix::TiffParse::kNoPage);
  }
}

TEST(GrennixFormat, APageDirectoryBehindALoopOrOutsideTheFileIsNotRead) {
  bool littleEndian = true;
  grennix::TiffDirectory directory;
  // One directory whose chain comes back to itself: it is page 1; the way to page 2 loops.
  const auto looped = TinyTiff({{256, 4, 1, 10}}, 8);
  EXPECT_EQ(grennix::FindPageDirectory(looped, 1, littleEndian, directory),
            grennix::TiffParse::kOk);
  for (std::size_t page : {2, 3, 100}) {
    EXPECT_EQ(grennix::FindPageDirectory(looped, page, littleEndian, directory),
              grennix::TiffParse::kMalformed)
        << page;
  }
  // The next directory lies beyond the end; a value outside the file; no header.
  EXPECT_EQ(
      grennix::FindPageDirectory(TinyTiff({{256, 4, 1, 10}}, 4000), 2, littleEndian, directory),
      grennix::TiffParse::kMalformed);
  EXPECT_EQ(
      grennix::FindPageDirectory(TinyTiff({{61244, 7, 8, 0xFFFFFFF0}}), 1, littleEndian, directory),
      grennix::TiffParse::kMalformed);
  EXPECT_EQ(grennix::FindPageDirectory(std::vector<std::uint8_t>{'I', 'I', 42, 0}, 1, littleEndian,
                                       directory),
            grennix::TiffParse::kNotTiff);
}

// The signatures of a page read although a later directory of the file is broken, which the
// integrity status still reports.
TEST(Grennix, APageReadsWhateverLiesAfterIt) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  const auto whole = testsupport::ReadFile(Document("sealed.tif"));
  const auto broken = testsupport::ReadFile(Document("sealed-brokenchain.tif"));
  EXPECT_EQ(Status(*grennix, broken), grennix::kNotTiff);
  for (std::int32_t page : {1, 2}) {
    SCOPED_TRACE(page);
    std::int32_t wholeCount = -1, brokenCount = -1;
    ASSERT_EQ(grennix->SelectPage(page), S_OK);
    ASSERT_EQ(grennix->GetSignatureCount(whole, &wholeCount), S_OK);
    ASSERT_EQ(grennix->GetSignatureCount(broken, &brokenCount), S_OK);
    EXPECT_EQ(brokenCount, wholeCount);
    std::vector<std::uint8_t> wholeData, brokenData;
    std::u16string user, identification;
    std::int32_t kind = 0;
    ASSERT_EQ(grennix->GetSignature(whole, &wholeData, &user, &identification, &kind, 0), S_OK);
    ASSERT_EQ(grennix->GetSignature(broken, &brokenData, &user, &identification, &kind, 0), S_OK);
    EXPECT_EQ(brokenData, wholeData);
  }
  // The page the broken link would lead to is not there.
  std::int32_t count = -1;
  ASSERT_EQ(grennix->SelectPage(3), S_OK);
  EXPECT_EQ(grennix->GetSignatureCount(broken, &count), E_FAIL);
}

// The calls on one page answer for the bytes they are handed, also when other bytes come at the
// same place and with the same length between two calls.
TEST(Grennix, EachCallAnswersForTheBytesItIsHanded) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  const auto sealed = testsupport::ReadFile(Document("sealed.tif"));
  grennix::TiffContainer container;
  ASSERT_EQ(grennix::ParseTiffContainer(sealed, container), grennix::TiffParse::kOk);
  const auto& entries = container.pages[0].entries;
  const auto records = std::find_if(entries.begin(), entries.end(), [](const auto& entry) {
    return entry.tag == grennix::kTagSignatureRecords;
  });
  ASSERT_NE(records, entries.end());
  // The type of the record tag's directory entry, little-endian.
  const std::size_t typeAt =
      container.pages[0].offset + 2 + 12 * static_cast<std::size_t>(records - entries.begin()) + 2;
  ASSERT_EQ(sealed[typeAt], 7);

  std::vector<std::uint8_t> buffer = sealed;
  ASSERT_EQ(grennix->SelectPage(1), S_OK);
  std::int32_t count = -1;
  ASSERT_EQ(grennix->GetSignatureCount(buffer, &count), S_OK);
  EXPECT_EQ(count, 2);
  buffer[typeAt] = 2;  // ASCII: no longer the component's records
  const auto* place = buffer.data();
  EXPECT_EQ(grennix->GetSignatureCount(buffer, &count), E_FAIL);
  buffer[typeAt] = 7;
  EXPECT_EQ(grennix->GetSignatureCount(buffer, &count), S_OK);
  EXPECT_EQ(buffer.data(), place);
}

// Two directories whose chain leads from the second back to the first: pages 1 and 2 read, and
// page 3 fails, whether the pages are selected one after another or page 3 alone.
TEST(Grennix, AWalkPageByPageStopsAtALoop) {
  auto grennix = Grennix();
  ASSERT_TRUE(grennix);
  // Directory 1 at offset 8, directory 2 at offset 26, each of one entry (ImageWidth).
  std::vector<std::uint8_t> file = {'I', 'I', 42, 0, 8, 0, 0, 0};
  for (const std::uint8_t next : {26, 8}) {
    const std::vector<std::uint8_t> directory = {1, 0,  0, 1, 4, 0,    1, 0, 0,
                                                 0, 10, 0, 0, 0, next, 0, 0, 0};
    file.insert(file.end(), directory.begin(), directory.end());
  }
  for (const bool oneAfterAnother : {true, false}) {
    SCOPED_TRACE(oneAfterAnother ? "page after page" : "page 3 alone");
    std::int32_t count = -1;
    if (oneAfterAnother) {
      for (std::int32_t page : {1, 2}) {
        ASSERT_EQ(grennix->SelectPage(page), S_OK);
        EXPECT_EQ(grennix->GetSignatureCount(file, &count), S_OK) << page;
        EXPECT_EQ(count, 0);
      }
    }
    ASSERT_EQ(grennix->SelectPage(3), S_OK);
    EXPECT_EQ(grennix->GetSignatureCount(file, &count), E_FAIL);
    ASSERT_EQ(grennix->SelectPage(1), S_OK);
  }
  // A file whose chain ends after page 2 has no page 3 either way.
  file[26 + 14] = 0;
  std::int32_t count = -1;
  for (std::int32_t page : {1, 2, 3}) {
    ASSERT_EQ(grennix->SelectPage(page), S_OK);
    EXPECT_EQ(grennix->GetSignatureCount(file, &count), page < 3 ? S_OK : E_FAIL) << page;
  }
}

}  // namespace
