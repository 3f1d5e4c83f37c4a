#pragma once
// The pages of a document for the document view: their sizes and their pictures. One source
// per format, both over bytes held in memory: PDF through poppler-qt6, TIFF through libtiff.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <memory>
#include <vector>

class DocumentPages {
 public:
  virtual ~DocumentPages() = default;
  int count() const { return static_cast<int>(sizes_.size()); }
  // Page `index` (from 0) in its own units: points for a PDF page as it is shown (turned, cut
  // to its crop box), pixels for a TIFF page.
  QSizeF size(int index) const { return sizes_.at(static_cast<std::size_t>(index)); }
  // The page drawn at `scale` device pixels per unit; a null image when it cannot be drawn.
  virtual QImage render(int index, double scale) const = 0;

 protected:
  std::vector<QSizeF> sizes_;
};

// Pictures larger than this many pixels are drawn at a lower resolution and scaled up.
inline constexpr double kMaxRenderPixels = 40e6;
// TIFF pages with more pixels than this are not decoded.
inline constexpr double kMaxTiffPagePixels = 64e6;
inline constexpr int kMaxDocumentPages = 10000;

// Null when the bytes are no PDF poppler can open (damaged, or locked by a password).
std::unique_ptr<DocumentPages> OpenPdfPages(const QByteArray& bytes);
// Null when libtiff cannot read the first page.
std::unique_ptr<DocumentPages> OpenTiffPages(const QByteArray& bytes);

// Kind of document by its first bytes.
bool LooksLikePdf(const QByteArray& bytes);
bool LooksLikeTiff(const QByteArray& bytes);
