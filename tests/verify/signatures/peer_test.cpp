// Our verdicts against the peers on the same files: tools/fieldcheck (the PDF library and the
// verification reader) against poppler's pdfsig wherever pdfsig judges the signature itself,
// and against `openssl cms -verify` for the detached CMS signatures. The numbers a verdict
// names are read from the file itself.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "tests/verify/signatures/signed_fixtures.h"

namespace {

using testsupport::RunCommand;
using testsupport::ShellQuote;

// A seal is no signature: fieldcheck calls it SEALED or SEAL-BROKEN, never VALID.
enum class Verdict { kValid, kInvalid, kSealed, kSealBroken, kNotJudged };

const char* Name(Verdict v) {
  switch (v) {
    case Verdict::kValid:
      return "VALID";
    case Verdict::kInvalid:
      return "INVALID";
    case Verdict::kSealed:
      return "SEALED";
    case Verdict::kSealBroken:
      return "SEAL-BROKEN";
    default:
      return "not judged";
  }
}

struct FieldLine {
  std::string title;
  int status = -1;
  Verdict verdict = Verdict::kNotJudged;
  bool trusted = false;
  std::string note;
};

std::vector<FieldLine> Fieldcheck(const std::filesystem::path& file,
                                  const std::filesystem::path& trust) {
  const testsupport::FieldcheckRun run =
      testsupport::RunFieldcheck(file, trust, testsupport::FieldcheckErrors::kDropped);
  EXPECT_EQ(run.exit, 0) << file;
  std::vector<FieldLine> lines;
  for (const testsupport::FieldcheckRow& row : run.rows) {
    FieldLine field;
    field.title = row.title;
    field.note = row.note;
    field.status = std::stoi(row.status);
    field.verdict = Verdict::kNotJudged;
    for (Verdict v : {Verdict::kValid, Verdict::kInvalid, Verdict::kSealed, Verdict::kSealBroken}) {
      if (row.verdict == Name(v)) field.verdict = v;
    }
    EXPECT_NE(field.verdict, Verdict::kNotJudged) << row.line;
    EXPECT_TRUE(row.trust == "trusted" || row.trust == "untrusted") << row.line;
    field.trusted = row.trust == "trusted";
    lines.push_back(field);
  }
  return lines;
}

struct PdfsigResult {
  std::string field;
  Verdict verdict = Verdict::kNotJudged;
  std::string validation;  // pdfsig's own words
  std::int64_t ranges[4] = {-1, -1, -1, -1};
  bool totalDocumentSigned = false;
};

// pdfsig judges a signature when it says it is valid, or that the digest or the signature
// does not match; "not yet verified", "Unknown Validation Failure" and unsupported types are
// no judgement. One result per signature, in pdfsig's order.
std::vector<PdfsigResult> PdfsigAll(const std::filesystem::path& file) {
  std::string output;
  RunCommand("pdfsig -nocert " + ShellQuote(file.string()) + " 2>&1", &output);
  std::vector<PdfsigResult> results;
  std::stringstream in(output);
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("Signature #", 0) == 0) results.emplace_back();
    if (results.empty()) continue;
    PdfsigResult& result = results.back();
    if (std::regex_search(line, m, std::regex(R"(Signature Field Name: (.*))"))) {
      result.field = m[1];
    }
    if (line.find("  - Total document signed") == 0) result.totalDocumentSigned = true;
    if (std::regex_search(line, m, std::regex(R"(Signature Validation: (.*))"))) {
      result.validation = m[1];
      if (result.validation == "Signature is Valid.") result.verdict = Verdict::kValid;
      if (result.validation == "Digest Mismatch." || result.validation == "Signature is Invalid.") {
        result.verdict = Verdict::kInvalid;
      }
    }
    if (std::regex_search(line, m,
                          std::regex(R"(Signed Ranges: \[(\d+) - (\d+)\], \[(\d+) - (\d+)\])"))) {
      const std::int64_t a = std::stoll(m[1]), aEnd = std::stoll(m[2]);
      const std::int64_t c = std::stoll(m[3]), cEnd = std::stoll(m[4]);
      result.ranges[0] = a;
      result.ranges[1] = aEnd - a;
      result.ranges[2] = c;
      result.ranges[3] = cEnd - c;
    }
  }
  return results;
}

PdfsigResult Pdfsig(const std::filesystem::path& file) {
  std::vector<PdfsigResult> results = PdfsigAll(file);
  return results.empty() ? PdfsigResult{} : results.front();
}

// Where both judge a signature valid, our status says what pdfsig's "Total document signed"
// says: 0 exactly when the signature covers the whole document.
void ExpectSameCoverage(const FieldLine& ours, const PdfsigResult& pdfsig) {
  if (ours.verdict != Verdict::kValid || pdfsig.verdict != Verdict::kValid) return;
  EXPECT_EQ(ours.status == 0, pdfsig.totalDocumentSigned)
      << ours.title << ": status " << ours.status << ", pdfsig "
      << (pdfsig.totalDocumentSigned ? "Total document signed" : "Not total document signed");
}

// `openssl cms -verify` of the signature pdfsig dumps, over the ranges pdfsig names, without
// judging the certificate.
Verdict OpenSslCms(const std::filesystem::path& file, const PdfsigResult& pdfsig,
                   const std::filesystem::path& work) {
  const std::int64_t* r = pdfsig.ranges;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));
  if (r[0] != 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || r[2] + r[3] > size) {
    return Verdict::kNotJudged;
  }
  std::filesystem::create_directories(work);
  const std::filesystem::path content = work / "content.bin";
  const std::filesystem::path dumped = work / (file.filename().string() + ".sig0");
  std::filesystem::remove(dumped);
  const std::string q = ShellQuote(file.string());
  if (RunCommand("cd " + ShellQuote(work.string()) + " && pdfsig -nocert -dump " + q +
                 " >/dev/null 2>&1") != 0 ||
      !std::filesystem::exists(dumped)) {
    return Verdict::kNotJudged;
  }
  RunCommand("{ head -c " + std::to_string(r[1]) + " " + q + "; tail -c +" +
             std::to_string(r[2] + 1) + " " + q + " | head -c " + std::to_string(r[3]) + "; } > " +
             ShellQuote(content.string()));
  const int exit = RunCommand("openssl cms -verify -binary -inform DER -noverify -in " +
                              ShellQuote(dumped.string()) + " -content " +
                              ShellQuote(content.string()) + " -out /dev/null 2>/dev/null");
  return exit == 0 ? Verdict::kValid : Verdict::kInvalid;
}

// Files on which our verdict differs from a peer's on purpose, and why.
const std::map<std::string, std::string> kDeliberateDifferences = {
    // The SignerInfo names a certificate that the message lacks. Like the platform's signer
    // lookup, we then try the message's own certificates, and this one carries the signer's
    // key; openssl insists on the named certificate.
    {"cms-reissued", "signer certificate found by key, not by name"},
    // A signature under the maker's own filter is left to the maker's plug-in (result -9),
    // whatever it holds; pdfsig verifies it as the CMS signature it also is.
    {"maker-filter", "the maker's filter is not judged"},
};

// What the file itself says of its revisions: where each revision's "startxref N %%EOF" ends
// (after the marker, after its line), and the file's size. A marker without "startxref" before it
// (inside a stream, or in bytes appended after the last revision) ends no revision.
struct FileRevisions {
  std::vector<std::pair<std::int64_t, std::int64_t>> ends;  // after the marker, after its line
  std::int64_t size = 0;

  int count() const { return static_cast<int>(ends.size()); }
  // The number (from 1) of the revision that ends at `end`, 0 when none does.
  int EndingAt(std::int64_t end) const {
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (ends[i].first == end || ends[i].second == end) return static_cast<int>(i) + 1;
    }
    return 0;
  }
};

FileRevisions ReadRevisions(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  FileRevisions revisions;
  revisions.size = static_cast<std::int64_t>(bytes.size());
  static const std::regex kEnd(R"(startxref\s+\d+\s+%%EOF(\r\n|\r|\n)?)");
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), kEnd);
       it != std::sregex_iterator(); ++it) {
    const std::int64_t line = it->position() + it->length();
    revisions.ends.emplace_back(line - static_cast<std::int64_t>(it->length(1)), line);
  }
  return revisions;
}

// A byte count as the English texts group it ("16,288").
std::string Grouped(std::int64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Documents changed after signing, and ranges of odd shapes: each field's status and what
// fieldcheck says about it, against pdfsig's verdict and its "Total document signed". What a
// changed document's signature covers is told in the file's own numbers: the revision that
// pdfsig's signed ranges end with, counted from the file's "startxref ... %%EOF" ends, and the
// file's size
// (pdfsig's own files are as long as the fonts it embeds make them).
TEST(ChangedPeers, StatusNoteAndPdfsigsCoverage) {
  const verifytest::SignedFixtures& fixtures = verifytest::GetChangedFixtures("changed-peer");
  ASSERT_TRUE(fixtures.ok) << fixtures.error;
  struct Field {
    int status;
    Verdict verdict;
    std::vector<std::string> note;  // parts of fieldcheck's note (none: the note is empty)
    int revision = 0;               // the revision the signature covers, and how many there are
    int revisions = 0;
  };
  const std::string changed = "The document was changed after this signature.";
  const std::string nothingFollows = "What follows is covered by no signature.";
  const std::map<std::string, std::vector<Field>> expected = {
      {"signed", {{0, Verdict::kValid, {}}}},
      // Bytes appended after the last revision make no revision of their own.
      {"appended", {{1, Verdict::kValid, {changed, nothingFollows}, 1, 1}}},
      {"incremental", {{1, Verdict::kValid, {changed, nothingFollows}, 1, 2}}},
      {"replaced",
       {{1,
         Verdict::kValid,
         {changed, nothingFollows,
          "they now give the name \"Mallory Example\" and the reason \"Pay 1,000,000 EUR\""},
         1,
         2}}},
      {"not-from-start",
       {{2, Verdict::kInvalid, {"the first range does not start at the beginning of the file"}}}},
      {"gap-larger",
       {{2,
         Verdict::kInvalid,
         {"the gap between the ranges is not exactly this signature's /Contents value"}}}},
      {"overlapping", {{2, Verdict::kInvalid, {"the ranges overlap or are out of order"}}}},
      {"three-ranges", {{2, Verdict::kInvalid, {"/ByteRange does not name exactly two ranges"}}}},
      {"two-signatures",
       {{1,
         Verdict::kValid,
         {changed, "What follows is the revision of a later signature (field Signature2)"},
         2,
         3},
        // Signed by the chained signer without its intermediate: the note says why it is not
        // trusted, judged now (pdfsig signed it without a time stamp).
        {0,
         Verdict::kValid,
         {"The signer's certificate is not trusted", "judged at the current time"}}}},
      {"two-then-changed",
       {{1,
         Verdict::kValid,
         {changed,
          "Part of what follows is the revision of a later signature "
          "(field Signature2); the rest is covered by no signature."},
         2,
         4},
        {1, Verdict::kValid, {changed, nothingFollows}, 3, 4}}},
  };
  // Ranges of another shape than a signature's are refused here whatever they prove; pdfsig
  // judges the signature over them.
  const std::set<std::string> wrapped = {"not-from-start", "gap-larger", "overlapping"};
  int compared = 0;
  for (const auto& [name, fields] : expected) {
    SCOPED_TRACE(name);
    const auto fixture = fixtures.byName.find(name);
    if (fixture == fixtures.byName.end()) {
      EXPECT_EQ(name.rfind("two-", 0), 0u) << "only pdfsig's files may be missing";
      continue;
    }
    const std::vector<FieldLine> lines = Fieldcheck(fixture->second.file, fixtures.trustFolder);
    const std::vector<PdfsigResult> pdfsig = PdfsigAll(fixture->second.file);
    const FileRevisions revisions = ReadRevisions(fixture->second.file);
    ASSERT_EQ(lines.size(), fields.size());
    ASSERT_EQ(pdfsig.size(), fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      SCOPED_TRACE(lines[i].title);
      EXPECT_EQ(lines[i].status, fields[i].status);
      EXPECT_EQ(lines[i].verdict, fields[i].verdict);
      EXPECT_EQ(lines[i].note.empty(), fields[i].note.empty()) << lines[i].note;
      for (const std::string& part : fields[i].note) {
        EXPECT_NE(lines[i].note.find(part), std::string::npos) << lines[i].note;
      }
      if (fields[i].revision > 0) {
        // The signed ranges end where the file's revision ends, and the note says so in the
        // file's numbers.
        const std::int64_t signedEnd = pdfsig[i].ranges[2] + pdfsig[i].ranges[3];
        EXPECT_EQ(revisions.EndingAt(signedEnd), fields[i].revision) << signedEnd;
        EXPECT_EQ(revisions.count(), fields[i].revisions);
        const std::string covers = "revision " + std::to_string(fields[i].revision) + " of " +
                                   std::to_string(fields[i].revisions) + " (bytes 0 to " +
                                   Grouped(signedEnd) + " of " + Grouped(revisions.size) + ")";
        EXPECT_NE(lines[i].note.find(covers), std::string::npos)
            << lines[i].note << "\nexpected: " << covers;
      }
      EXPECT_EQ(pdfsig[i].field, lines[i].title);
      if (pdfsig[i].verdict == Verdict::kNotJudged) continue;
      ++compared;
      if (wrapped.contains(name)) {
        EXPECT_EQ(pdfsig[i].verdict, Verdict::kValid) << pdfsig[i].validation;
        continue;
      }
      EXPECT_EQ(Name(lines[i].verdict), std::string(Name(pdfsig[i].verdict)))
          << "pdfsig: " << pdfsig[i].validation;
      ExpectSameCoverage(lines[i], pdfsig[i]);
    }
  }
  EXPECT_GE(compared, 8);
}

class Peers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { fixtures = &verifytest::GetSignedFixtures("signed-peer"); }
  static const verifytest::SignedFixtures* fixtures;
};
const verifytest::SignedFixtures* Peers::fixtures = nullptr;

TEST_F(Peers, FieldcheckAgreesWithPdfsigAndOpenSsl) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  int judgedByPdfsig = 0;
  int judgedByOpenSsl = 0;
  for (const auto& [name, fixture] : fixtures->byName) {
    SCOPED_TRACE(name);
    const std::vector<FieldLine> lines = Fieldcheck(fixture.file, fixtures->trustFolder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].title, "Signature1");
    if (kDeliberateDifferences.contains(name)) continue;
    const PdfsigResult pdfsig = Pdfsig(fixture.file);
    if (pdfsig.verdict != Verdict::kNotJudged) {
      ++judgedByPdfsig;
      EXPECT_EQ(Name(lines[0].verdict), std::string(Name(pdfsig.verdict)))
          << "pdfsig: " << pdfsig.validation;
      ExpectSameCoverage(lines[0], pdfsig);
    }
    if (fixture.kind == "cms" || fixture.kind == "pdfsig") {
      const Verdict openssl = OpenSslCms(fixture.file, pdfsig, fixtures->folder / "openssl");
      if (openssl != Verdict::kNotJudged) {
        ++judgedByOpenSsl;
        EXPECT_EQ(Name(lines[0].verdict), std::string(Name(openssl))) << "openssl cms -verify";
      }
    }
  }
  // The comparison must have had something to compare.
  EXPECT_GE(judgedByPdfsig, 20);
  EXPECT_GE(judgedByOpenSsl, 15);
}

TEST_F(Peers, DeliberateDifferencesAreWhatWeMeanThemToBe) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const auto reissued = Fieldcheck(fixtures->byName.at("cms-reissued").file, fixtures->trustFolder);
  ASSERT_EQ(reissued.size(), 1u);
  EXPECT_EQ(reissued[0].verdict, Verdict::kValid);
  const auto maker = Fieldcheck(fixtures->byName.at("maker-filter").file, fixtures->trustFolder);
  ASSERT_EQ(maker.size(), 1u);
  EXPECT_EQ(maker[0].verdict, Verdict::kInvalid);
  EXPECT_EQ(maker[0].status, 4);
}

TEST_F(Peers, SealsAreNeverValidSignatures) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  int seals = 0;
  for (const auto& [name, fixture] : fixtures->byName) {
    if (fixture.kind != "seal") continue;
    SCOPED_TRACE(name);
    ++seals;
    const std::vector<FieldLine> lines = Fieldcheck(fixture.file, fixtures->trustFolder);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].verdict == Verdict::kSealed || lines[0].verdict == Verdict::kSealBroken);
    EXPECT_FALSE(lines[0].trusted);
    EXPECT_NE(lines[0].note.find("A seal is not a signature."), std::string::npos);
  }
  EXPECT_GE(seals, 3);
}

// A signature time stamp counts for us exactly where `openssl ts -verify` accepts its token for
// the signature value in the document, under the test root.
TEST_F(Peers, SignatureTimeStampsCountWhereOpenSslTsVerifiesThem) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  int stamped = 0;
  for (const auto& [name, fixture] : fixtures->byName) {
    const std::filesystem::path token = fixtures->folder / (name + ".tsr");
    if (!std::filesystem::exists(token)) continue;
    SCOPED_TRACE(name);
    ++stamped;
    const int exit = RunCommand(
        "openssl ts -verify -token_in -in " + ShellQuote(token.string()) + " -data " +
        ShellQuote((fixtures->folder / (name + ".sigvalue")).string()) + " -CAfile " +
        ShellQuote((fixtures->trustFolder / "root.pem").string()) + " -untrusted " +
        ShellQuote((fixtures->folder / "pki" / "tsa.pem").string()) + " >/dev/null 2>&1");
    const std::vector<FieldLine> lines = Fieldcheck(fixture.file, fixtures->trustFolder);
    ASSERT_EQ(lines.size(), 1u);
    const bool counted = lines[0].note.find("the time of a time stamp by") != std::string::npos;
    EXPECT_EQ(counted, exit == 0) << lines[0].note;
    // The signer's certificate expired long ago: only the time stamp's time makes it trusted.
    EXPECT_EQ(lines[0].trusted, counted);
  }
  EXPECT_GE(stamped, 2);
}

TEST_F(Peers, PdfsigSignatureIsValidAndTrustedUnderTheTestRoot) {
  ASSERT_TRUE(fixtures->ok) << fixtures->error;
  const auto found = fixtures->byName.find("pdfsig-detached");
  if (found == fixtures->byName.end()) GTEST_SKIP() << "pdfsig could not add a signature";
  const std::vector<FieldLine> lines = Fieldcheck(found->second.file, fixtures->trustFolder);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].status, 0);
  EXPECT_EQ(lines[0].verdict, Verdict::kValid);
  EXPECT_TRUE(lines[0].trusted);
}

}  // namespace
