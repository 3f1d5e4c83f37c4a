#pragma once
// The document view: shows the pages of a PDF (through poppler) or a TIFF file (through
// libtiff) one below the other, scrolls, and marks a rectangle of a page. It stands in for the
// maker's document view control and keeps that control's operations and result codes, so the
// verifier's workflows call it as they called the control.
//
// Coordinates of HighlightRect: for a PDF, points with the origin at the top left corner of the
// page as it is shown (turned by the page's /Rotate, cut to its crop box), as the PDF library's
// top-left origin gives them after the field rectangle has been turned; for a TIFF, pixels of
// the page with the origin at its top left corner.
//
// The document's bytes are kept in memory while it is shown: deleting or changing the file
// afterwards changes nothing in the view.

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/winapi/sight_area.h"

class DocumentPages;

class CKvimgctlctrl1 : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Results of the loads.
  static constexpr int kShown = 0;
  static constexpr int kUnreadable = 1;     // the file cannot be read (or is too large)
  static constexpr int kUnknownFormat = 2;  // neither a PDF nor a TIFF file
  static constexpr int kNotShowable = 3;    // the renderer refuses it (damaged, locked)

  // Option 16, the page layout.
  static constexpr int kContinuousPages = 0;  // every page, one below the other
  static constexpr int kSinglePage = 1;       // only the current page
  // Option 17, the zoom.
  static constexpr short kActualSize = 0;
  static constexpr short kFitPage = 1;
  static constexpr short kFitWidth = 2;  // fit the width, at most the actual size

  // Files larger than this are not shown.
  static constexpr qint64 kMaxDocumentBytes = qint64{1} << 30;

  explicit CKvimgctlctrl1(QWidget* parent = nullptr);
  ~CKvimgctlctrl1() override;

  // Reads and shows a PDF or TIFF file; kShown or a failure above. A failure leaves the view
  // empty.
  int LoadDocument(const QString& path);
  // Shows a PDF or TIFF file given as its bytes.
  int LoadDocumentFromMemory(const QByteArray& bytes);
  void CloseDocument();

  // Pages of the shown document; 0 without one.
  int GetPageCount() const;

  // Marks the rectangle (page from 1) and scrolls it into view; `mode` 1 is the only mode the
  // workflows use and draws the mark filled. Any edges, in any order: what lies off the page is
  // not drawn. 0, or -1 for a page that does not exist (nothing is marked then).
  int HighlightRect(int page, int left, int top, int right, int bottom, int mode);
  // Takes every mark away.
  void ClearHighlight();

  // One rectangle to mark: its page (from 1) and edges, as HighlightRect takes them.
  struct Mark {
    int page = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
  };
  // Marks all of `marks` at once in place of what was marked (a signature that lies in several
  // places), each as HighlightRect marks one, and scrolls the first into view. Marks on pages
  // that do not exist are left out; the number marked.
  int HighlightRects(const std::vector<Mark>& marks, int mode);

  void SetOption16(int layout);
  void SetOption17(short zoom);

  enum class Kind { None, Pdf, Tiff };
  Kind documentKind() const { return kind_; }
  double zoomFactor() const { return scale_; }
  // The marked rectangle in viewport pixels, when one is marked: only its part on its page, and
  // nothing when no part of it lies on the page.
  std::optional<QRect> highlightViewportRect() const;
  // Every marked rectangle so, in the order marked, leaving out those with no part on their page.
  std::vector<QRect> highlightViewportRects() const;
  // What the user sees of the mark, its frame included, in global screen pixels: its part
  // inside the viewport; nothing when no part of it shows.
  std::optional<QRect> highlightScreenRect() const;
  // The same for every mark at once: the smallest rectangle that holds what the user sees of
  // each of them.
  std::optional<QRect> highlightsScreenRect() const;
  // What a box about the marks must leave in sight: what the user sees of them
  // (highlightsScreenRect), the part of the screen the view shows them in, and a scroll of the
  // view from where it stands now (SightArea::scroll), with which the box makes room beside
  // them. Nothing when no mark shows.
  std::optional<SightArea> marksSightArea();
  // The page's area in viewport pixels (page from 1); empty for a page not laid out.
  QRect pageViewportRect(int page) const;

 signals:
  // A rectangle was marked (page from 1, in the coordinates HighlightRect took), or the
  // mark was taken away; for whoever follows what the view shows.
  void highlighted(int page, int left, int top, int right, int bottom);
  void highlightCleared();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  struct Highlight {
    int page = 0;
    QRectF rect;  // document units
    int mode = 1;
  };

  int present(std::unique_ptr<DocumentPages> pages, Kind kind);
  void relayout();
  void updateScale();
  void updateScrollBars();
  // Content coordinates of a page (0-based), and whether it is laid out.
  QRect pageContentRect(int index) const;
  bool isLaidOut(int index) const;
  const QImage& renderedPage(int index);
  QRect toViewport(const QRect& contentRect) const;
  std::optional<QRect> viewportRectOf(const Highlight& highlight) const;
  // What the user sees of a mark in viewport pixels, its frame included, in global pixels.
  std::optional<QRect> seenOnScreen(const QRect& mark) const;
  void scrollIntoView(const Highlight& highlight);

  std::unique_ptr<DocumentPages> pages_;
  Kind kind_ = Kind::None;
  int layout_ = kContinuousPages;
  short zoom_ = kFitWidth;
  double scale_ = 1.0;
  int currentPage_ = 0;           // 0-based, for the single-page layout
  std::vector<QRect> pageRects_;  // content coordinates, one per page
  QSize contentSize_;
  QHash<int, QImage> cache_;  // rendered pages at scale_
  std::vector<Highlight> highlights_;
};
