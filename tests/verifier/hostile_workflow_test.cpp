// "Show the signature data" and "Export the signature data" on documents built to keep the
// verifier busy (tests/fixtures/make_hostile_sources.py): ten thousand TIFF signatures, a
// thousand component signatures that name one huge block, a thousand that name one encrypted
// block of a thousand RSA blocks; and signatures whose rectangles lie off their page or cover far
// more than it. Each run goes to its end, with every signature it can read handed on whole.

#include <gtest/gtest.h>

#include <QObject>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/controls/document_view.h"
#include "platform/winapi/format_text.h"
#include "platform/winapi/string_table.h"
#include "tests/support/test_support.h"
#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"
#include "tests/verifier/source_fixtures.h"
#include "tests/verifier/workflow_log.h"

namespace {

using namespace verifiertest;
using Bytes = std::vector<std::uint8_t>;

// A viewer that answers Next, keeping only what each signature is checked by.
class CheckingViewer final : public dokmora::ISignatureViewer {
 public:
  explicit CheckingViewer(dokmora::CDokmoraDlg& dlg) : dlg_(dlg) {
    dlg_.SetSignatureViewer(this);
    connection_ = QObject::connect(dlg_.view(), &CKvimgctlctrl1::highlighted, dlg_.view(),
                                   [this](int, int, int, int, int) { ++marks; });
  }
  ~CheckingViewer() override {
    QObject::disconnect(connection_);
    dlg_.SetSignatureViewer(nullptr);
  }
  int ShowSignature(const dokmora::SignatureViewRequest& request) override {
    ++shown;
    if (check) check(shown, request);
    return IDOK;
  }

  int shown = 0;
  int marks = 0;
  // Called with the signature's number (from 1) and what the viewer was handed.
  std::function<void(int, const dokmora::SignatureViewRequest&)> check;

 private:
  dokmora::CDokmoraDlg& dlg_;
  QMetaObject::Connection connection_;
};

std::vector<Bytes> TiffBlobs() {
  std::vector<Bytes> blobs;
  for (long long b = 0; b < HostileNumber("tiff.blobs"); ++b) {
    blobs.push_back(testsupport::ReadFile(HostileFile("tiff-blob-" + std::to_string(b) + ".sdb")));
  }
  return blobs;
}

// The export's summary names the folder as the user chose it, with the separator it adds.
std::string Summary(long long exported, long long total, const std::filesystem::path& folder) {
  return FormatText(LoadString(2486), {static_cast<int>(exported), static_cast<int>(total),
                                       folder.string() + "/"});
}

TEST(HostileDocuments, TenThousandTiffSignaturesAreShownOneAfterAnother) {
  const long long signatures = HostileNumber("tiff-10000.signatures");
  const std::vector<Bytes> blobs = TiffBlobs();
  ASSERT_FALSE(blobs.empty());
  DialogHarness h("hostile-tiff-show");
  ASSERT_TRUE(h.Init());
  CheckingViewer viewer(h.dlg());
  int wrong = 0;
  viewer.check = [&](int i, const dokmora::SignatureViewRequest& request) {
    if (request.signData != blobs[static_cast<std::size_t>(i - 1) % blobs.size()] ||
        !request.problem.isEmpty()) {
      ++wrong;
    }
  };
  ShowData(h, HostileFile("tiff-10000.tif"));
  EXPECT_EQ(viewer.shown, signatures);
  EXPECT_EQ(viewer.marks, signatures);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(h.messages().empty());
}

TEST(HostileDocuments, TenThousandTiffSignaturesAreExported) {
  const long long signatures = HostileNumber("tiff-10000.signatures");
  const std::vector<Bytes> blobs = TiffBlobs();
  ASSERT_FALSE(blobs.empty());
  ExportHarness t("hostile-tiff-export");
  t.Export(HostileFile("tiff-10000.tif"));
  EXPECT_EQ(t.h.messages(), std::vector<std::string>{Summary(signatures, signatures, t.out())});
  EXPECT_EQ(static_cast<long long>(t.Files().size()), 3 * signatures);
  for (long long i : {1LL, 2LL, signatures / 2, signatures}) {
    char number[32];
    std::snprintf(number, sizeof number, "_%03lld.sdb", i);
    EXPECT_EQ(testsupport::ReadFile(t.out() / ("tiff-10000.tif" + std::string(number))),
              blobs[static_cast<std::size_t>(i - 1) % blobs.size()])
        << i;
  }
}

// Every signature names one block of the largest size: the signatures that the document's
// budget reads are too few for a whole count, so the component's signatures count as none, and
// the document has nothing else to show or export.
TEST(HostileDocuments, SignaturesSharingOneHugeBlockEndAtTheDocumentsBudget) {
  {
    DialogHarness h("hostile-shared-show", WithKey("rsa2048.pem"));
    ASSERT_TRUE(h.Init());
    CheckingViewer viewer(h.dlg());
    ShowData(h, HostileFile("shared-stream.pdf"));
    EXPECT_EQ(viewer.shown, 0);
    EXPECT_EQ(h.messages(), std::vector<std::string>{Text(2037)});
  }
  ExportHarness t("hostile-shared-export", WithKey("rsa2048.pem"));
  t.Export(HostileFile("shared-stream.pdf"));
  EXPECT_EQ(t.h.messages(), std::vector<std::string>{Text(2037)});
  EXPECT_TRUE(t.Files().empty());
}

// A thousand signatures name one encrypted block of a thousand RSA blocks: all are shown and
// exported decrypted, and each RSA block is deciphered once for the document (once per padding
// the reading tries).
TEST(HostileDocuments, SignaturesSharingRsaBlocksDecipherEachBlockOnce) {
  const long long entries = HostileNumber("shared-rsa.entries");
  const long long blocks = HostileNumber("shared-rsa.blocks");
  const Bytes blob = testsupport::ReadFile(HostileFile("shared-rsa.sdb"));
  ASSERT_GT(blocks, 1);
  {
    DialogHarness h("hostile-rsa-show", WithKey("rsa2048.pem"));
    ASSERT_TRUE(h.Init());
    CheckingViewer viewer(h.dlg());
    int wrong = 0;
    viewer.check = [&](int, const dokmora::SignatureViewRequest& request) {
      if (request.signData != blob || !request.problem.isEmpty()) ++wrong;
    };
    const std::size_t before = h.dlg().blockReadings().decipherments();
    ShowData(h, HostileFile("shared-rsa.pdf"));
    EXPECT_EQ(viewer.shown, entries);
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(h.messages().empty());
    const std::size_t deciphered = h.dlg().blockReadings().decipherments() - before;
    EXPECT_GE(deciphered, static_cast<std::size_t>(blocks));
    EXPECT_LE(deciphered, 2 * static_cast<std::size_t>(blocks));
  }
  ExportHarness t("hostile-rsa-export", WithKey("rsa2048.pem"));
  const std::size_t before = t.h.dlg().blockReadings().decipherments();
  t.Export(HostileFile("shared-rsa.pdf"));
  EXPECT_EQ(t.h.messages(), std::vector<std::string>{Summary(entries, entries, t.out())});
  EXPECT_EQ(static_cast<long long>(t.Files().size()), 3 * entries);
  EXPECT_EQ(testsupport::ReadFile(t.out() / "shared-rsa.pdf_001.sdb"), blob);
  char last[32];
  std::snprintf(last, sizeof last, "_%03lld.sdb", entries);
  EXPECT_EQ(testsupport::ReadFile(t.out() / ("shared-rsa.pdf" + std::string(last))), blob);
  EXPECT_LE(t.h.dlg().blockReadings().decipherments() - before,
            2 * static_cast<std::size_t>(blocks));
}

// Signatures whose rectangles lie far off their page, cover far more than it, or come with
// their corners swapped: each is marked on its page, or not at all when no part of it lies on
// the page.
TEST(HostileDocuments, RectanglesOffThePageMarkNothing) {
  struct Case {
    const char* file;
    const char* prefix;
  };
  for (const Case c :
       {Case{"extreme-rects.pdf", "extreme-pdf"}, Case{"extreme-rects.tif", "extreme-tiff"}}) {
    SCOPED_TRACE(c.file);
    DialogHarness h(std::string("hostile-marks-") + c.prefix, WithKey("rsa2048.pem"));
    ASSERT_TRUE(h.Init());
    CheckingViewer viewer(h.dlg());
    viewer.check = [&](int i, const dokmora::SignatureViewRequest&) {
      std::istringstream fact(HostileValue(std::string(c.prefix) + "." + std::to_string(i - 1)));
      std::string name, where;
      fact >> name >> where;
      const auto marked = h.dlg().view()->highlightViewportRect();
      EXPECT_EQ(marked.has_value(), where == "on") << name;
      if (marked) {
        EXPECT_TRUE(h.dlg().view()->pageViewportRect(1).contains(*marked)) << name;
      }
    };
    ShowData(h, HostileFile(c.file));
    EXPECT_EQ(viewer.shown, HostileNumber(std::string(c.prefix) + ".count"));
    EXPECT_TRUE(h.messages().empty());
  }
}

}  // namespace
