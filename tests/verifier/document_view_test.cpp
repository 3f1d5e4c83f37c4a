// The document view on its own: loading from a file and from memory, page counts, closing,
// and marks in TIFF pixels, one or several at once.

#include "platform/controls/document_view.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <limits>
#include <utility>
#include <vector>

#include "tests/verifier/dokmora_fixtures.h"
#include "tests/verifier/gui_harness.h"

namespace {

using namespace verifiertest;

QString Path(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

QByteArray Bytes(const std::filesystem::path& path) {
  QFile file(Path(path));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

struct ShownView {
  CKvimgctlctrl1 view;
  ShownView() {
    view.resize(800, 600);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
};

TEST(DocumentView, LoadsPdfAndTiffFromFilesAndMemory) {
  GuiApp();
  ShownView v;
  EXPECT_EQ(v.view.GetPageCount(), 0);
  EXPECT_EQ(v.view.LoadDocument(Path(Document("signed-two.pdf"))), CKvimgctlctrl1::kShown);
  EXPECT_EQ(v.view.documentKind(), CKvimgctlctrl1::Kind::Pdf);
  EXPECT_EQ(v.view.GetPageCount(), 1);
  EXPECT_EQ(v.view.LoadDocumentFromMemory(Bytes(FieldDir() / "rotated.pdf")),
            CKvimgctlctrl1::kShown);
  EXPECT_EQ(v.view.GetPageCount(), 5);
  EXPECT_EQ(v.view.LoadDocument(Path(Document("sealed-be.tif"))), CKvimgctlctrl1::kShown);
  EXPECT_EQ(v.view.documentKind(), CKvimgctlctrl1::Kind::Tiff);
  EXPECT_EQ(v.view.GetPageCount(), 2);
  EXPECT_EQ(v.view.LoadDocumentFromMemory(Bytes(Document("plain.tif"))), CKvimgctlctrl1::kShown);
  EXPECT_EQ(v.view.GetPageCount(), 1);
  v.view.CloseDocument();
  EXPECT_EQ(v.view.GetPageCount(), 0);
  EXPECT_EQ(v.view.documentKind(), CKvimgctlctrl1::Kind::None);
}

TEST(DocumentView, FailuresLeaveTheViewEmpty) {
  GuiApp();
  ShownView v;
  ASSERT_EQ(v.view.LoadDocument(Path(Document("signed-one.pdf"))), CKvimgctlctrl1::kShown);
  EXPECT_EQ(v.view.LoadDocument(Path(Document("garbage.pdf"))), CKvimgctlctrl1::kUnknownFormat);
  EXPECT_EQ(v.view.GetPageCount(), 0);
  EXPECT_EQ(v.view.LoadDocument("/no/such/file.pdf"), CKvimgctlctrl1::kUnreadable);
  EXPECT_EQ(v.view.LoadDocument("/tmp"), CKvimgctlctrl1::kUnreadable);
  EXPECT_EQ(v.view.LoadDocumentFromMemory("%PDF-1.4 nothing else"), CKvimgctlctrl1::kNotShowable);
  EXPECT_EQ(v.view.LoadDocumentFromMemory(QByteArray("II*\0\x08\0\0\0\0\0", 10)),
            CKvimgctlctrl1::kNotShowable);
  EXPECT_EQ(v.view.GetPageCount(), 0);
  EXPECT_EQ(v.view.HighlightRect(1, 0, 0, 10, 10, 1), -1);
}

TEST(DocumentView, AMarkOnATiffPageIsInPixelsOfThePage) {
  GuiApp();
  ShownView v;
  ASSERT_EQ(v.view.LoadDocument(Path(Document("sealed.tif"))), CKvimgctlctrl1::kShown);
  for (short zoom : {CKvimgctlctrl1::kActualSize, CKvimgctlctrl1::kFitWidth}) {
    v.view.SetOption17(zoom);
    // Page 2's signature lies at (100, 120) - (300, 180), painted dark blue.
    ASSERT_EQ(v.view.HighlightRect(2, 100, 120, 300, 180, 1), 0);
    const auto marked = v.view.highlightViewportRect();
    ASSERT_TRUE(marked.has_value());
    EXPECT_TRUE(v.view.viewport()->rect().contains(*marked));
    const QRect page = v.view.pageViewportRect(2);
    const double scale = v.view.zoomFactor();
    EXPECT_NEAR(marked->left() - page.left(), 100 * scale, 1.5);
    EXPECT_NEAR(marked->top() - page.top(), 120 * scale, 1.5);
    EXPECT_NEAR(marked->width(), 200 * scale, 1.5);
    const QImage image = v.view.viewport()->grab().toImage();
    // The signature's dark blue under the mark's tint; white page beyond the mark's frame.
    EXPECT_LT(qGray(image.pixel(marked->center())), 128);
    EXPECT_GT(qGray(image.pixel(marked->left() - 8, marked->center().y())), 200);
    v.view.ClearHighlight();
    EXPECT_FALSE(v.view.highlightViewportRect().has_value());
    const QColor plain = v.view.viewport()->grab().toImage().pixelColor(marked->center());
    EXPECT_GT(plain.blue(), plain.red());
  }
  EXPECT_EQ(v.view.HighlightRect(3, 0, 0, 1, 1, 1), -1);
}

TEST(DocumentView, TheSinglePageLayoutShowsTheMarkedPage) {
  GuiApp();
  ShownView v;
  ASSERT_EQ(v.view.LoadDocument(Path(Document("sealed.tif"))), CKvimgctlctrl1::kShown);
  v.view.SetOption16(CKvimgctlctrl1::kSinglePage);
  EXPECT_FALSE(v.view.pageViewportRect(1).isEmpty());
  EXPECT_TRUE(v.view.pageViewportRect(2).isEmpty());
  ASSERT_EQ(v.view.HighlightRect(2, 100, 120, 300, 180, 1), 0);
  EXPECT_TRUE(v.view.pageViewportRect(1).isEmpty());
  EXPECT_FALSE(v.view.pageViewportRect(2).isEmpty());
}

// A mark is drawn where it lies on its page: one that covers far more than the page tints the
// page and no more, one off the page is not drawn at all, whatever int32 edges it names.
TEST(DocumentView, AMarkOffItsPageIsNotDrawn) {
  GuiApp();
  ShownView v;
  ASSERT_EQ(v.view.LoadDocument(Path(Document("sealed.tif"))), CKvimgctlctrl1::kShown);
  v.view.SetOption17(CKvimgctlctrl1::kActualSize);
  const auto tinted = [&](const QImage& image, QPoint at) {
    const QColor c = image.pixelColor(at);
    return c.red() > c.blue() + 40;  // the mark's orange over the white page
  };
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  // Covering the page with its corners swapped.
  ASSERT_EQ(v.view.HighlightRect(1, kMax, kMax, kMin, kMin, 1), 0);
  const auto covering = v.view.highlightViewportRect();
  ASSERT_TRUE(covering.has_value());
  const QRect page = v.view.pageViewportRect(1);
  EXPECT_EQ(*covering, page.intersected(*covering));
  EXPECT_EQ(covering->topLeft(), page.topLeft());
  QImage image = v.view.viewport()->grab().toImage();
  const QPoint inside = page.topLeft() + QPoint(12, 12);
  ASSERT_TRUE(image.rect().contains(inside));
  EXPECT_TRUE(tinted(image, inside));

  // Far off the page, beyond it, and of no width: nothing is drawn.
  struct Off {
    int left, top, right, bottom;
  };
  for (const Off r :
       {Off{kMin, kMin, kMin + 5, kMin + 5}, Off{kMax - 5, 10, kMax, 20}, Off{20, 10, 20, 60}}) {
    SCOPED_TRACE(testing::Message() << r.left << " " << r.top);
    ASSERT_EQ(v.view.HighlightRect(1, r.left, r.top, r.right, r.bottom, 1), 0);
    EXPECT_FALSE(v.view.highlightViewportRect().has_value());
    image = v.view.viewport()->grab().toImage();
    EXPECT_FALSE(tinted(image, inside));
  }
}

}  // namespace

// Several rectangles are marked at once, each on its own page and each tinted; the first is
// scrolled into view, one on a page that does not exist is left out, a single mark takes their
// place and ClearHighlight takes every one away.
TEST(DocumentView, SeveralMarksAtOnce) {
  GuiApp();
  ShownView v;
  ASSERT_EQ(v.view.LoadDocument(Path(Document("sealed.tif"))), CKvimgctlctrl1::kShown);
  v.view.SetOption17(CKvimgctlctrl1::kActualSize);
  std::vector<std::pair<int, QRect>> seen;
  QObject::connect(&v.view, &CKvimgctlctrl1::highlighted,
                   [&](int page, int left, int top, int right, int bottom) {
                     seen.emplace_back(page, QRect(QPoint(left, top), QPoint(right, bottom)));
                   });
  const std::vector<CKvimgctlctrl1::Mark> marks = {
      {2, 100, 120, 300, 180}, {1, 20, 30, 60, 50}, {3, 0, 0, 10, 10}, {1, 200, 40, 260, 90}};
  EXPECT_EQ(v.view.HighlightRects(marks, 1), 3);
  EXPECT_EQ(seen.size(), 3u);
  ASSERT_EQ(v.view.highlightViewportRects().size(), 3u);
  const auto first = v.view.highlightViewportRect();
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(v.view.viewport()->rect().contains(*first));
  EXPECT_EQ(*first, v.view.highlightViewportRects().front());
  const QRect page2 = v.view.pageViewportRect(2);
  const double scale = v.view.zoomFactor();
  EXPECT_NEAR(first->left() - page2.left(), 100 * scale, 1.5);

  // Both marks of page 1 are tinted once page 1 is in view.
  v.view.verticalScrollBar()->setValue(0);
  const QImage image = v.view.viewport()->grab().toImage();
  const std::vector<QRect> rects = v.view.highlightViewportRects();
  int tinted = 0;
  for (const QRect& r : rects) {
    if (!image.rect().contains(r.center()) || !v.view.pageViewportRect(1).contains(r)) continue;
    const QColor c = image.pixelColor(r.center());
    if (c.red() > c.blue() + 40) ++tinted;
  }
  EXPECT_EQ(tinted, 2);

  ASSERT_EQ(v.view.HighlightRect(1, 20, 30, 60, 50, 1), 0);
  EXPECT_EQ(v.view.highlightViewportRects().size(), 1u);
  EXPECT_EQ(v.view.HighlightRects(marks, 1), 3);
  v.view.ClearHighlight();
  EXPECT_TRUE(v.view.highlightViewportRects().empty());
  EXPECT_FALSE(v.view.highlightViewportRect().has_value());
  EXPECT_EQ(v.view.HighlightRects({{5, 0, 0, 1, 1}}, 1), 0);
  EXPECT_TRUE(v.view.highlightViewportRects().empty());
}
