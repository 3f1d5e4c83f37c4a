#include "verifier/hscroll_list_box.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>

#include "verifier/wait_cursor.h"

namespace {

constexpr int kTextMargin = 3;
// Pixels a line's row adds to the height of its text.
constexpr int kRowMargin = 2;

}  // namespace

CHScrollListBox::CHScrollListBox(QWidget* parent) : QListWidget(parent) {
  // The strip below the last whole line is the list's own background.
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setSortingEnabled(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setFocusPolicy(Qt::NoFocus);
}

int CHScrollListBox::AddString(const QString& text) {
  addItem(text);
  OnAddString(text);
  return count() - 1;
}

int CHScrollListBox::InsertString(int index, const QString& text) {
  if (index < 0 || index > count()) index = count();
  insertItem(index, text);
  OnAddString(text);
  return index;
}

int CHScrollListBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return -1;
  delete takeItem(index);
  RecalcHorizontalExtent();
  return count();
}

void CHScrollListBox::ResetContent() {
  clear();
  SetHorizontalExtent(0);
}

int CHScrollListBox::GetTextWidth(const QString& text) const {
  return QFontMetrics(font()).horizontalAdvance(text) + kTextMargin;
}

void CHScrollListBox::RecalcHorizontalExtent() {
  if (count() == 0) {
    SetHorizontalExtent(0);
    return;
  }
  dokmora::WaitCursor wait;
  int widest = 0;
  for (int i = 0; i < count(); ++i) {
    if (!item(i)->text().isEmpty()) widest = std::max(widest, GetTextWidth(item(i)->text()));
  }
  SetHorizontalExtent(widest);
}

void CHScrollListBox::OnAddString(const QString& text) {
  // The range grows with a wider line; every line, the new one too, gets the same row, so the
  // lines stay evenly spaced.
  SetHorizontalExtent(std::max(GetTextWidth(text), extent_));
}

int CHScrollListBox::RowHeight() const {
  return QFontMetrics(font()).height() + kRowMargin;
}

void CHScrollListBox::SetHorizontalExtent(int extent) {
  extent_ = extent;
  // Every line is as wide as the range, so the view scrolls across the whole of it.
  for (int i = 0; i < count(); ++i) item(i)->setSizeHint(QSize(extent_, RowHeight()));
  doItemsLayout();
}

void CHScrollListBox::updateGeometries() {
  QListWidget::updateGeometries();
  const int row = RowHeight();
  const int height = viewport()->height() + viewportMargins().bottom();
  const int spare = height > row ? height % row : 0;
  if (spare != viewportMargins().bottom()) setViewportMargins(0, 0, 0, spare);
}
