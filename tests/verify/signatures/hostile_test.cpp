// Documents built to keep a check busy (tests/fixtures/make_hostile_pdfs.py at full size: 3 MB
// of escaped blanks in /Filter, an object stream inflating to 1 GiB, 100,000 signature fields
// sharing one value, the same behind 499 empty updates, 20,000 numbered bio-data parts starting
// with '<'): fieldcheck answers each with its verdict in bounded memory (the forms of 100,000
// fields within 512 MiB: one reading of the document, never two), and the fields sharing one
// value are checked without repeating work. How fast is the benchmark's question
// (bench/verify/hostile_bench.cpp).

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>

#include "platform/pdflib/pdf_library_binding.h"
#include "support/test_paths.h"
#include "tests/support/test_support.h"
#include "verifier/integrity/field_verification.h"
#include "verify/pdf/dictionary_value.h"
#include "verify/signatures/byte_range.h"

namespace {

constexpr bool kSanitized = testsupport::kAddressSanitized;

// Far below what the unbounded readings took (19 GB for the bio-data parts, 2 GB for the
// flate bomb).
constexpr long kMemoryLimitKiB = 1024 * 1024;
// A form of 100,000 fields: qpdf itself needs about 400 MiB to read every field dictionary
// (qpdf --check), and the checker reads the form once.
constexpr long kFormMemoryLimitKiB = 512 * 1024;

const std::filesystem::path& HostileDir() {
  static std::once_flag once;
  static const std::filesystem::path dir =
      std::filesystem::path(testpaths::kFixtureDir) / "hostile-big";
  std::call_once(once, [] {
    std::filesystem::remove_all(dir);
    std::string output;
    if (testsupport::RunFixtureScript("make_hostile_pdfs.py", {dir.string(), "big"}, &output) !=
        0) {
      ADD_FAILURE() << output;
    }
  });
  return dir;
}

struct CheckRun {
  int exit = -1;
  std::vector<std::string> lines;
  long peakKiB = 0;  // the largest resident size of the checking process
};

// fieldcheck on `file`, in a child process of its own so that its peak memory can be read.
CheckRun Fieldcheck(const std::filesystem::path& file) {
  const testsupport::MeasuredRun measured =
      testsupport::RunMeasured({std::string(testpaths::kBinDir) + "/fieldcheck", file.string()});
  CheckRun run;
  run.exit = measured.exit;
  run.peakKiB = measured.peakKiB;
  std::stringstream in(measured.output);
  for (std::string line; std::getline(in, line);) run.lines.push_back(line);
  return run;
}

TEST(HostileDocuments, EachIsAnsweredInBoundedMemory) {
  struct Case {
    const char* file;
    std::size_t fields;
    const char* verdict;  // of every line: signed by a self-signed signer
    long limitKiB;
  } cases[] = {
      {"filter-blanks.pdf", 1, "\t0\tVALID\tuntrusted\t", kMemoryLimitKiB},
      {"bio-parts.pdf", 1, "\t0\tVALID\tuntrusted\t", kMemoryLimitKiB},
      // Nothing of the catalog can be read: no fields, and no gigabyte in memory.
      {"objstm-bomb.pdf", 0, "", kMemoryLimitKiB},
      {"many-fields.pdf", 100'000, "\t0\tVALID\tuntrusted\t", kFormMemoryLimitKiB},
      // Each signature covers the first revision: its field is looked for in that revision,
      // a reading of its own, while the document's is held.
      {"many-fields-revisions.pdf", 100'000, "\t1\tVALID\tuntrusted\t", kFormMemoryLimitKiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CheckRun run = Fieldcheck(HostileDir() / c.file);
    EXPECT_TRUE(run.exit == 0 || (c.fields == 0 && run.exit == 4)) << run.exit;
    ASSERT_EQ(run.lines.size(), c.fields);
    for (const std::string& line : run.lines) {
      ASSERT_NE(line.find(c.verdict), std::string::npos) << line;
    }
    // The sanitizers' own memory makes the figure meaningless there.
    if (!kSanitized) {
      EXPECT_LT(run.peakKiB, c.limitKiB);
    }
  }
}

TEST(HostileDocuments, FieldsSharingOneValueAreCheckedOnce) {
  const std::filesystem::path file = HostileDir() / "many-fields.pdf";
  pdflib::PdfLibraryBinding library;
  ASSERT_EQ(library.LoadFromFile(file), 1);
  dokmora::SignatureFieldCheck check(library, file, {});
  const int count = library.FormFieldCount();
  ASSERT_EQ(count, 100'000);
  std::u16string byteRange;
  for (int i = 1; i <= count; ++i) {
    const std::u16string value = library.FormFieldValue(i);
    const dokmora::FieldVerdict verdict = check.Verify(value);
    ASSERT_TRUE(verdict.valid) << i;
    ASSERT_EQ(verdict.status, 0) << i;
    if (i == 1) FindDictionaryValue(value, u"/ByteRange ", u'[', u']', byteRange);
  }
  // The trusted roots were read once, and the signed ranges hashed once.
  EXPECT_EQ(check.document().trust().loads(), 1);
  const std::optional<ByteRanges> ranges = ParseByteRange(byteRange);
  ASSERT_TRUE(ranges);
  EXPECT_EQ(check.document().Hashes(*ranges).passes(), 1);
}

}  // namespace
