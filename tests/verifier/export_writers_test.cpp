// The export's file names and writers: names from hostile document texts stay one file name in
// the folder, files are written whole and never replaced unasked, the CSV keeps the C locale's
// digits under a German locale, and the ISO writer's outcomes with and without the component.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/components/known_components.h"
#include "platform/components/registry.h"
#include "platform/components/utilities/signature_utilities.h"
#include "signdata/sign_data_blob.h"
#include "tests/signdata/reference_codecs.h"
#include "tests/support/secrets_file.h"
#include "tests/verifier/gui_harness.h"
#include "verifier/export_names.h"
#include "verifier/sign_data_writers.h"
#include "verifier/ui_text.h"

namespace {

using namespace dokmora;
using verifiertest::Text;

QString Q(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

// A blob of `points` (compressed version 10 unless told otherwise), pen-up entries for the
// later points with pressure 0; an enciphered one under the build's sign-data key.
std::vector<std::uint8_t> Blob(const std::vector<reference::RawPoint>& points,
                               std::uint16_t flags = kSignDataFlagCompressed,
                               std::uint32_t version = 10) {
  std::vector<std::uint32_t> penUps;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i].pressure == 0) penUps.push_back(static_cast<std::uint32_t>(i));
  }
  reference::HeaderFields h;
  h.version = version;
  h.flags = flags;
  h.penUpCount = static_cast<std::uint16_t>(penUps.size());
  h.penDownCount = static_cast<std::uint16_t>(points.size() - penUps.size());
  return reference::Blob(h, reference::Payload(version, points, penUps),
                         testsupport::SecretFromFile("sign_data_key"));
}

std::string Reason(int error) {
  return std::generic_category().message(error);
}

const std::vector<reference::RawPoint> kThreePoints = {
    {100, 200, 77, 1000}, {110, 205, 300, 1010}, {120, 190, 0, 1025}};

// The names in the folder, temporary files included.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(ExportNames, StayOneFileNameInTheFolder) {
  struct Case {
    QString base, title;
    int number;
    QString expected;
  };
  const QString nul(QChar(0));
  const Case cases[] = {
      {"contract.pdf", "", 0, "contract.pdf_000.sdb"},
      {"contract.pdf", "Sig:1/2", 1, "contract.pdf_Sig_1_2_001.sdb"},
      {"contract.pdf", "../../../etc/passwd", 2, "contract.pdf_.._.._.._etc_passwd_002.sdb"},
      {"c.pdf", "a" + nul + "b\tc\r\nd\x7f" + QChar(0x85) + "e", 3, "c.pdf_a_b_c__d__e_003.sdb"},
      {"c.pdf", "*?<>|\"'\\\a\b\f\v", 4, "c.pdf_" + QString(12, u'_') + "_004.sdb"},
      {"c.pdf", QString(70, u'x'), 5, "c.pdf_" + QString(64, u'x') + "_005.sdb"},
      {"c.pdf", "Unterschrift Käufer", 1234, "c.pdf_Unterschrift Käufer_1234.sdb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    EXPECT_EQ(ExportFileName(c.base, c.title, c.number, ".sdb").toStdString(),
              c.expected.toStdString());
  }

  // A name over 255 bytes loses whole characters before its number and extension.
  const QString longBase = QString(200, QChar(0x00E4)) + ".pdf";  // 2 bytes each in UTF-8
  const QString name = ExportFileName(longBase, "Signatur", 7, ".csv");
  EXPECT_LE(name.toUtf8().size(), kMaxFileNameBytes);
  EXPECT_GE(name.toUtf8().size(), kMaxFileNameBytes - 1);
  EXPECT_TRUE(name.endsWith("_007.csv")) << name.toStdString();
  EXPECT_TRUE(name.startsWith(QString(120, QChar(0x00E4))));
  EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name);  // no character cut in half

  const QString emoji = QString::fromUtf8("\xF0\x9F\x96\x8A");  // one character, two UTF-16 units
  const QString surrogates = ExportFileName("c.pdf", QString(63, u'y') + emoji, 1, ".sdb");
  EXPECT_EQ(surrogates, "c.pdf_" + QString(63, u'y') + "_001.sdb");
}

TEST(ExportNames, BaseNameAndIsoPath) {
  EXPECT_EQ(FindLastPathComponent("/home/anna/docs/contract.pdf"), "contract.pdf");
  EXPECT_EQ(FindLastPathComponent("contract.pdf"), "contract.pdf");
  EXPECT_EQ(FindLastPathComponent("/home/anna/a\\b.pdf"), "a\\b.pdf");
  // Only the file name's extension changes, never a folder that holds ".csv".
  EXPECT_EQ(IsoPathFor("/tmp/out.csv/contract.csv.pdf_000.csv"),
            "/tmp/out.csv/contract.csv.pdf_000.iso");
  EXPECT_EQ(IsoPathFor("/tmp/out.csv/name"), "/tmp/out.csv/name.iso");
}

TEST(ExportWriters, WriteWholeAndAskBeforeReplacing) {
  verifiertest::GuiApp();
  testsupport::ScratchDir dir("export-writers");
  testsupport::ScriptedPrompts prompts;
  const std::vector<std::uint8_t> blob = Blob(kThreePoints);
  const QString sdb = Q(dir / "a.sdb");

  EXPECT_EQ(WriteSignDataFile(prompts, sdb, {}), kNoSignData);
  EXPECT_TRUE(Listing(dir.path()).empty());

  ASSERT_EQ(WriteSignDataFile(prompts, sdb, blob), kFileWritten);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.sdb"), blob);
  EXPECT_TRUE(prompts.shown().empty());

  // An existing file: No keeps it, Yes replaces it; the question names the file.
  const std::vector<std::uint8_t> other = {1, 2, 3};
  prompts.AnswerMessage(IDNO);
  EXPECT_EQ(WriteSignDataFile(prompts, sdb, other), kFileKept);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.sdb"), blob);
  ASSERT_EQ(prompts.messageTexts(), std::vector<std::string>{Text(2398, {sdb.toStdString()})});
  EXPECT_EQ(prompts.shown()[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(prompts.shown()[0].caption, Text(2000));
  prompts.AnswerMessage(IDYES);
  EXPECT_EQ(WriteSignDataFile(prompts, sdb, other), kFileWritten);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.sdb"), other);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.sdb"});  // no temporary file left

  // A folder that does not exist, and a folder where the file should be: string 2029's text
  // with the file and the system's reason.
  prompts.clear();
  const QString missing = Q(dir / "missing" / "a.sdb");
  EXPECT_EQ(WriteSignDataFile(prompts, missing, blob), kNotStored);
  std::filesystem::create_directory(dir / "taken.sdb");
  prompts.AnswerMessage(IDYES);
  const std::string taken = Q(dir / "taken.sdb").toStdString();
  EXPECT_EQ(WriteSignDataFile(prompts, Q(dir / "taken.sdb"), blob), kNotStored);
  EXPECT_EQ(prompts.messageTexts(),
            (std::vector<std::string>{Text(2484, {missing.toStdString(), Reason(ENOENT)}),
                                      Text(2398, {taken}), Text(2484, {taken, Reason(EISDIR)})}));
  EXPECT_TRUE(Text(2484, {"", ""}).starts_with(Text(2029)));  // the text it adds to
  EXPECT_EQ(prompts.shown()[0].type, MB_ICONEXCLAMATION);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a.sdb", "taken.sdb"}));
}

TEST(ExportWriters, CsvListsThePointsInTheCLocale) {
  verifiertest::GuiApp();
  testsupport::ScratchDir dir("export-csv");
  testsupport::ScriptedPrompts prompts;
  const std::string expected =
      "X,Y,P,T\r\n"
      "100,200,0,0\r\n"  // the first point's pressure is written as 0
      "110,205,300,10\r\n"
      "120,190,0,25\r\n";
  EXPECT_EQ(SignDataCsvText(Blob(kThreePoints)), expected);

  // Under a German locale the numbers keep their digits only.
  ASSERT_TRUE(testsupport::UseGermanLocale(dir.path())) << "no German locale could be made";
  char probe[32];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the German locale is not in effect";
  const std::vector<reference::RawPoint> wide = {{-1234567, 2000000, 5, 4000000000u},
                                                 {1234567, -20, 1500, 3999999990u}};
  const QString csv = Q(dir / "a.csv");
  const int result = WriteSignDataCsv(prompts, csv, Blob(wide));
  testsupport::UseCLocale();
  ASSERT_EQ(result, kFileWritten);
  EXPECT_EQ(Bytes(testsupport::ReadFile(dir / "a.csv")),
            "X,Y,P,T\r\n-1234567,2000000,0,0\r\n1234567,-20,1500,-10\r\n");

  // A block that yields no points: an empty file.
  const QString empty = Q(dir / "b.csv");
  std::vector<std::uint8_t> noPoints = Blob(kThreePoints);
  noPoints.resize(kSignDataHeaderSize);
  EXPECT_EQ(WriteSignDataCsv(prompts, empty, noPoints), kFileWritten);
  EXPECT_TRUE(testsupport::ReadFile(dir / "b.csv").empty());
  EXPECT_EQ(WriteSignDataCsv(prompts, empty, {}), kNoSignData);
  EXPECT_TRUE(prompts.shown().empty());
}

TEST(ExportWriters, CsvListsThePointsHoweverThePayloadIsStored) {
  // Every version, its payload compressed or not, enciphered or not: the same rows as the
  // compressed form, one per point.
  const std::vector<reference::RawPoint> points = {
      {100, 200, 77, 1000}, {110, 205, 300, 1010}, {120, 190, 0, 1025}, {130, 180, 40, 1030}};
  for (const std::uint32_t version : {8u, 9u, 10u}) {
    const std::string compressed = SignDataCsvText(Blob(points, kSignDataFlagCompressed, version));
    ASSERT_EQ(std::count(compressed.begin(), compressed.end(), '\n'),
              static_cast<std::ptrdiff_t>(points.size() + 1))
        << compressed;
    for (const std::uint16_t flags :
         {std::uint16_t{0}, kSignDataFlagEnciphered,
          static_cast<std::uint16_t>(kSignDataFlagEnciphered | kSignDataFlagCompressed)}) {
      SCOPED_TRACE(testing::Message() << "version " << version << " flags " << flags);
      EXPECT_EQ(SignDataCsvText(Blob(points, flags, version)), compressed);
    }
  }
}

// Stands in for the utilities component with chosen results.
class FakeUtilities final : public components::ISignatureUtilities {
 public:
  HRESULT take = S_OK;
  HRESULT give = S_OK;
  std::vector<std::uint8_t> bytes = {'I', 'S', 'O'};
  HRESULT SetSignData(std::span<const std::uint8_t>) noexcept override { return take; }
  HRESULT GetIsoData(std::int32_t, std::int32_t, std::vector<std::uint8_t>* iso) noexcept override {
    *iso = bytes;
    return give;
  }
};

TEST(ExportWriters, IsoThroughTheUtilitiesComponent) {
  verifiertest::GuiApp();
  testsupport::ScratchDir dir("export-iso");
  testsupport::ScriptedPrompts prompts;
  const std::vector<std::uint8_t> blob = Blob(kThreePoints);

  // The component of the build writes the record.
  components::ComPtr<components::ISignatureUtilities> real;
  ASSERT_EQ(components::CreateInstance(components::kClsidSignatureUtilities, real), S_OK);
  ASSERT_EQ(WriteSignDataIso(real.get(), prompts, Q(dir / "a.iso"), blob), kFileWritten);
  const auto iso = testsupport::ReadFile(dir / "a.iso");
  ASSERT_GE(iso.size(), 8u);
  EXPECT_EQ(Bytes({iso.begin(), iso.begin() + 8}), std::string("SDI\0 10\0", 8));

  // Without a component nothing is written, and that is no failure.
  EXPECT_EQ(WriteSignDataIso(nullptr, prompts, Q(dir / "b.iso"), blob), kFileWritten);
  FakeUtilities fake;
  EXPECT_EQ(WriteSignDataIso(&fake, prompts, Q(dir / "b.iso"), {}), kNoSignData);
  // The component refuses the block, or makes no record of it: the file is named with the
  // component's status.
  const std::string b = Q(dir / "b.iso").toStdString();
  fake.take = E_OUTOFMEMORY;
  EXPECT_EQ(WriteSignDataIso(&fake, prompts, Q(dir / "b.iso"), blob), kNotConverted);
  fake.take = S_OK;
  fake.give = E_INVALIDARG;
  EXPECT_EQ(WriteSignDataIso(&fake, prompts, Q(dir / "b.iso"), blob), kNotStored);
  EXPECT_EQ(
      prompts.messageTexts(),
      (std::vector<std::string>{
          Text(2484, {b, dokmora::FormatString(2485, {static_cast<unsigned>(E_OUTOFMEMORY)})}),
          Text(2484, {b, dokmora::FormatString(2485, {static_cast<unsigned>(E_INVALIDARG)})})}));
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"a.iso"});

  // The file cannot be written: named once, with the system's reason.
  prompts.clear();
  fake.give = S_OK;
  const QString nowhere = Q(dir / "no" / "b.iso");
  EXPECT_EQ(WriteSignDataIso(&fake, prompts, nowhere, blob), kNotStored);
  EXPECT_EQ(prompts.messageTexts(),
            std::vector<std::string>{Text(2484, {nowhere.toStdString(), Reason(ENOENT)})});
  // Kept when the user says No.
  prompts.clear();
  prompts.AnswerMessage(IDNO);
  EXPECT_EQ(WriteSignDataIso(&fake, prompts, Q(dir / "a.iso"), blob), kFileKept);
  EXPECT_EQ(testsupport::ReadFile(dir / "a.iso"), iso);
}

}  // namespace
