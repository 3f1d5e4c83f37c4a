#include "platform/controls/document_view.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/controls/core/page_mark.h"
#include "platform/controls/document_pages.h"

namespace {

constexpr int kMargin = 10;  // around the pages and between them
const QColor kBackground(0x80, 0x86, 0x8c);
const QColor kHighlightFill(255, 170, 0, 80);
const QColor kHighlightFrame(230, 90, 0);
constexpr int kHighlightFrameWidth = 3;
constexpr int kMaxCachedPages = 8;

}  // namespace

CKvimgctlctrl1::CKvimgctlctrl1(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("1000");
  viewport()->setAutoFillBackground(false);
  setFrameShape(QFrame::StyledPanel);
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setSingleStep(40);
}

CKvimgctlctrl1::~CKvimgctlctrl1() = default;

int CKvimgctlctrl1::LoadDocument(const QString& path) {
  CloseDocument();
  const QFileInfo info(path);
  // Only regular files: a FIFO or device would block or never end.
  if (!info.isFile() || info.size() > kMaxDocumentBytes) return kUnreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return kUnreadable;
  const QByteArray bytes = file.read(kMaxDocumentBytes + 1);
  if (bytes.size() > kMaxDocumentBytes || file.error() != QFileDevice::NoError) return kUnreadable;
  return LoadDocumentFromMemory(bytes);
}

int CKvimgctlctrl1::LoadDocumentFromMemory(const QByteArray& bytes) {
  CloseDocument();
  if (bytes.size() > kMaxDocumentBytes) return kUnreadable;
  if (LooksLikeTiff(bytes)) {
    auto pages = OpenTiffPages(bytes);
    return pages ? present(std::move(pages), Kind::Tiff) : kNotShowable;
  }
  if (LooksLikePdf(bytes)) {
    auto pages = OpenPdfPages(bytes);
    return pages ? present(std::move(pages), Kind::Pdf) : kNotShowable;
  }
  return kUnknownFormat;
}

int CKvimgctlctrl1::present(std::unique_ptr<DocumentPages> pages, Kind kind) {
  pages_ = std::move(pages);
  kind_ = kind;
  currentPage_ = 0;
  relayout();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  viewport()->update();
  return kShown;
}

void CKvimgctlctrl1::CloseDocument() {
  pages_.reset();
  kind_ = Kind::None;
  highlights_.clear();
  cache_.clear();
  pageRects_.clear();
  contentSize_ = QSize();
  currentPage_ = 0;
  updateScrollBars();
  viewport()->update();
}

int CKvimgctlctrl1::GetPageCount() const {
  return pages_ ? pages_->count() : 0;
}

int CKvimgctlctrl1::HighlightRect(int page, int left, int top, int right, int bottom, int mode) {
  if (!pages_ || page < 1 || page > pages_->count()) return -1;
  HighlightRects({Mark{page, left, top, right, bottom}}, mode);
  return 0;
}

int CKvimgctlctrl1::HighlightRects(const std::vector<Mark>& marks, int mode) {
  highlights_.clear();
  for (const Mark& mark : marks) {
    if (!pages_ || mark.page < 1 || mark.page > pages_->count()) continue;
    highlights_.push_back(Highlight{
        mark.page,
        QRectF(QPointF(mark.left, mark.top), QPointF(mark.right, mark.bottom)).normalized(), mode});
  }
  if (!highlights_.empty()) scrollIntoView(highlights_.front());
  viewport()->update();
  for (const Mark& mark : marks) {
    if (pages_ && mark.page >= 1 && mark.page <= pages_->count()) {
      emit highlighted(mark.page, mark.left, mark.top, mark.right, mark.bottom);
    }
  }
  return static_cast<int>(highlights_.size());
}

void CKvimgctlctrl1::scrollIntoView(const Highlight& highlight) {
  if (layout_ == kSinglePage && currentPage_ != highlight.page - 1) {
    currentPage_ = highlight.page - 1;
    relayout();
  }
  // Scroll the mark into view, centred when it was not visible at all.
  if (const auto r = viewportRectOf(highlight)) {
    const QRect visible = viewport()->rect();
    if (!visible.contains(*r)) {
      const QPoint centre = r->center() - visible.center();
      horizontalScrollBar()->setValue(horizontalScrollBar()->value() + centre.x());
      verticalScrollBar()->setValue(verticalScrollBar()->value() + centre.y());
    }
  }
}

void CKvimgctlctrl1::ClearHighlight() {
  highlights_.clear();
  viewport()->update();
  emit highlightCleared();
}

void CKvimgctlctrl1::SetOption16(int layout) {
  layout_ = layout == kSinglePage ? kSinglePage : kContinuousPages;
  relayout();
}

void CKvimgctlctrl1::SetOption17(short zoom) {
  zoom_ = (zoom == kActualSize || zoom == kFitPage) ? zoom : kFitWidth;
  relayout();
}

std::optional<QRect> CKvimgctlctrl1::highlightViewportRect() const {
  if (highlights_.empty()) return std::nullopt;
  return viewportRectOf(highlights_.front());
}

std::vector<QRect> CKvimgctlctrl1::highlightViewportRects() const {
  std::vector<QRect> rects;
  for (const Highlight& highlight : highlights_) {
    if (const auto r = viewportRectOf(highlight)) rects.push_back(*r);
  }
  return rects;
}

std::optional<QRect> CKvimgctlctrl1::viewportRectOf(const Highlight& highlight) const {
  if (!pages_) return std::nullopt;
  const int index = highlight.page - 1;
  if (!isLaidOut(index)) return std::nullopt;
  const QRect page = pageContentRect(index);
  const Rect32 pageRect{page.left(), page.top(), page.left() + page.width(),
                        page.top() + page.height()};
  const QRectF r = highlight.rect;
  // A signature may name any edges: only the part on its page is marked.
  const auto mark =
      controls::MarkOnPage(r.left(), r.top(), r.right(), r.bottom(), scale_, pageRect);
  if (!mark) return std::nullopt;
  return toViewport(
      QRect(QPoint(mark->left, mark->top), QPoint(mark->right - 1, mark->bottom - 1)));
}

std::optional<QRect> CKvimgctlctrl1::highlightScreenRect() const {
  const std::optional<QRect> mark = highlightViewportRect();
  if (!mark) return std::nullopt;
  return seenOnScreen(*mark);
}

std::optional<QRect> CKvimgctlctrl1::highlightsScreenRect() const {
  std::optional<QRect> all;
  for (const QRect& mark : highlightViewportRects()) {
    if (const std::optional<QRect> seen = seenOnScreen(mark))
      all = all ? all->united(*seen) : *seen;
  }
  return all;
}

std::optional<QRect> CKvimgctlctrl1::seenOnScreen(const QRect& mark) const {
  // The frame is drawn outside the marked rectangle.
  const int frame = kHighlightFrameWidth / 2 + 1 + (kHighlightFrameWidth + 1) / 2;
  const QRect seen = mark.adjusted(-frame, -frame, frame, frame).intersected(viewport()->rect());
  if (seen.isEmpty()) return std::nullopt;
  return QRect(viewport()->mapToGlobal(seen.topLeft()), seen.size());
}

namespace {

Rect32 ToRect32(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

}  // namespace

std::optional<SightArea> CKvimgctlctrl1::marksSightArea() {
  const std::optional<QRect> seen = highlightsScreenRect();
  if (!seen) return std::nullopt;
  SightArea sight(ToRect32(*seen));
  sight.view = ToRect32(QRect(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size()));
  const int origin = verticalScrollBar()->value();
  sight.scroll = [view = QPointer<CKvimgctlctrl1>(this),
                  origin](std::int32_t dy) -> std::optional<Rect32> {
    if (!view) return std::nullopt;
    const qint64 to = std::clamp<qint64>(qint64{origin} + dy, 0, INT32_MAX);
    view->verticalScrollBar()->setValue(static_cast<int>(to));
    const std::optional<QRect> now = view->highlightsScreenRect();
    if (!now) return std::nullopt;
    return ToRect32(*now);
  };
  return sight;
}

QRect CKvimgctlctrl1::pageViewportRect(int page) const {
  if (!pages_ || !isLaidOut(page - 1)) return {};
  return toViewport(pageContentRect(page - 1));
}

void CKvimgctlctrl1::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  relayout();
}

void CKvimgctlctrl1::scrollContentsBy(int, int) {
  viewport()->update();
}

void CKvimgctlctrl1::updateScale() {
  scale_ = 1.0;
  if (!pages_ || pages_->count() == 0) return;
  // Actual size: a PDF point is 1/72 inch on the screen, a TIFF pixel one screen pixel.
  const double unit = kind_ == Kind::Pdf ? logicalDpiX() / 72.0 : 1.0;
  if (zoom_ == kActualSize) {
    scale_ = unit;
    return;
  }
  double widest = 0, tallest = 0;
  for (int i = 0; i < pages_->count(); ++i) {
    if (!isLaidOut(i)) continue;
    widest = std::max(widest, pages_->size(i).width());
    tallest = std::max(tallest, pages_->size(i).height());
  }
  if (widest <= 0 || tallest <= 0) return;
  // Leave room for the vertical scroll bar, which a fitted width usually needs.
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const double availableWidth =
      std::max(50, viewport()->width() - 2 * kMargin - (zoom_ == kFitWidth ? scrollBar : 0));
  const double availableHeight = std::max(50, viewport()->height() - 2 * kMargin);
  scale_ = availableWidth / widest;
  if (zoom_ == kFitPage) scale_ = std::min(scale_, availableHeight / tallest);
  // A wide window shows the page at its actual size rather than blown up.
  if (zoom_ == kFitWidth) scale_ = std::min(scale_, unit);
  scale_ = std::clamp(scale_, 0.02, 20.0);
}

bool CKvimgctlctrl1::isLaidOut(int index) const {
  if (!pages_ || index < 0 || index >= pages_->count()) return false;
  return layout_ == kContinuousPages || index == currentPage_;
}

void CKvimgctlctrl1::relayout() {
  const double oldScale = scale_;
  updateScale();
  if (oldScale != scale_) cache_.clear();
  pageRects_.clear();
  int width = 0, y = kMargin;
  if (pages_) {
    pageRects_.resize(static_cast<std::size_t>(pages_->count()));
    for (int i = 0; i < pages_->count(); ++i) {
      if (!isLaidOut(i)) continue;
      const QSizeF units = pages_->size(i);
      const QSize pixels(std::max(1, static_cast<int>(std::lround(units.width() * scale_))),
                         std::max(1, static_cast<int>(std::lround(units.height() * scale_))));
      pageRects_[static_cast<std::size_t>(i)] = QRect(QPoint(kMargin, y), pixels);
      y += pixels.height() + kMargin;
      width = std::max(width, pixels.width());
    }
  }
  contentSize_ = pages_ ? QSize(width + 2 * kMargin, y) : QSize();
  // Centre narrower pages in the wider of content and viewport.
  const int span = std::max(contentSize_.width(), viewport()->width());
  for (auto& r : pageRects_) {
    if (!r.isNull()) r.moveLeft((span - r.width()) / 2);
  }
  updateScrollBars();
  viewport()->update();
}

void CKvimgctlctrl1::updateScrollBars() {
  const QSize view = viewport()->size();
  horizontalScrollBar()->setPageStep(view.width());
  verticalScrollBar()->setPageStep(view.height());
  horizontalScrollBar()->setRange(0, std::max(0, contentSize_.width() - view.width()));
  verticalScrollBar()->setRange(0, std::max(0, contentSize_.height() - view.height()));
}

QRect CKvimgctlctrl1::pageContentRect(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= pageRects_.size()) return {};
  return pageRects_[static_cast<std::size_t>(index)];
}

QRect CKvimgctlctrl1::toViewport(const QRect& contentRect) const {
  return contentRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

const QImage& CKvimgctlctrl1::renderedPage(int index) {
  auto it = cache_.find(index);
  if (it != cache_.end()) return it.value();
  if (cache_.size() >= kMaxCachedPages) cache_.clear();
  return cache_.insert(index, pages_->render(index, scale_)).value();
}

void CKvimgctlctrl1::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), kBackground);
  if (!pages_) return;
  const QRect visible = event->rect();
  for (int i = 0; i < pages_->count(); ++i) {
    if (!isLaidOut(i)) continue;
    const QRect target = toViewport(pageContentRect(i));
    if (!target.adjusted(-4, -4, 4, 4).intersects(visible)) continue;
    painter.fillRect(target.translated(3, 3), QColor(0, 0, 0, 60));  // shadow
    const QImage& image = renderedPage(i);
    if (image.isNull()) {
      // A page the renderer cannot draw: a white page crossed out.
      painter.fillRect(target, Qt::white);
      painter.setPen(QPen(QColor(200, 0, 0), 2));
      painter.drawLine(target.topLeft(), target.bottomRight());
      painter.drawLine(target.topRight(), target.bottomLeft());
    } else {
      painter.fillRect(target, Qt::white);
      painter.setRenderHint(QPainter::SmoothPixmapTransform, image.size() != target.size());
      painter.drawImage(target, image);
    }
  }
  QPen frame(kHighlightFrame, kHighlightFrameWidth);
  frame.setJoinStyle(Qt::MiterJoin);
  for (const Highlight& highlight : highlights_) {
    const auto r = viewportRectOf(highlight);
    if (!r || !r->adjusted(-4, -4, 4, 4).intersects(visible)) continue;
    if (highlight.mode == 1) painter.fillRect(*r, kHighlightFill);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // The frame lies outside the rectangle, so the marked content stays visible.
    const int half = kHighlightFrameWidth / 2 + 1;
    painter.drawRect(r->adjusted(-half, -half, half, half));
  }
}
