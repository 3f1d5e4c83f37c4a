#pragma once
// CHScrollListBox: a list of text lines that keeps its horizontal scroll range as wide as its
// widest line, so that a line wider than the list can be scrolled into view. Adding a line
// widens the range when the line is wider; deleting one measures all lines again; emptying the
// list ends the range.

#include <QListWidget>
#include <QString>

class CHScrollListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit CHScrollListBox(QWidget* parent = nullptr);

  // The new line's index.
  int AddString(const QString& text);
  int InsertString(int index, const QString& text);
  // The number of lines left, or -1 for an index out of range.
  int DeleteString(int index);
  void ResetContent();

  // The width of `text` in the list's font, in pixels, with a small margin.
  int GetTextWidth(const QString& text) const;
  void RecalcHorizontalExtent();
  // The horizontal scroll range's width: the widest line's width, 0 without lines.
  int GetHorizontalExtent() const { return extent_; }

 protected:
  // Shows whole lines only, as the platform's list boxes do: the height below the last whole
  // line stays empty rather than showing part of the next.
  void updateGeometries() override;

 private:
  void OnAddString(const QString& text);
  void SetHorizontalExtent(int extent);
  int RowHeight() const;

  int extent_ = 0;
};
