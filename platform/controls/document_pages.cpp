#include "platform/controls/document_pages.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/components/memory_tiff.h"

namespace {

// ---------------------------------------------------------------------------------------------
// PDF

void QuietPoppler(const QString&, const QVariant&) {}

class PdfPages final : public DocumentPages {
 public:
  explicit PdfPages(std::unique_ptr<Poppler::Document> document) : document_(std::move(document)) {
    document_->setRenderHint(Poppler::Document::Antialiasing);
    document_->setRenderHint(Poppler::Document::TextAntialiasing);
    const int pages = std::min(document_->numPages(), kMaxDocumentPages);
    for (int i = 0; i < pages; ++i) {
      auto page = document_->page(i);
      // pageSizeF is the crop box turned by the page's rotation: the page as it is shown.
      QSizeF size = page ? page->pageSizeF() : QSizeF();
      if (!(size.width() > 0 && size.height() > 0)) size = QSizeF(612, 792);
      sizes_.push_back(size);
    }
  }

  QImage render(int index, double scale) const override {
    auto page = document_->page(index);
    if (!page) return {};
    const QSizeF size = sizes_.at(static_cast<std::size_t>(index));
    double dpi = 72.0 * scale;
    const double pixels = size.width() * size.height() * scale * scale;
    if (pixels > kMaxRenderPixels) dpi *= std::sqrt(kMaxRenderPixels / pixels);
    return page->renderToImage(dpi, dpi);
  }

 private:
  std::unique_ptr<Poppler::Document> document_;
};

// ---------------------------------------------------------------------------------------------
// TIFF

// One libtiff handle over the document's bytes, which must outlive it.
class TiffHandle {
 public:
  explicit TiffHandle(const QByteArray& bytes)
      : tiff_(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())),
              "document",
              // Bounds every single allocation libtiff makes for a hostile file.
              tmsize_t{512} << 20) {}
  TIFF* get() const { return tiff_.get(); }

 private:
  components::MemoryTiff tiff_;
};

class TiffPages final : public DocumentPages {
 public:
  explicit TiffPages(const QByteArray& bytes) : bytes_(bytes) {
    TiffHandle handle(bytes_);
    if (!handle.get()) return;
    do {
      std::uint32_t width = 0, height = 0;
      if (!TIFFGetField(handle.get(), TIFFTAG_IMAGEWIDTH, &width) ||
          !TIFFGetField(handle.get(), TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
        break;
      }
      sizes_.emplace_back(width, height);
    } while (sizes_.size() < static_cast<std::size_t>(kMaxDocumentPages) &&
             TIFFReadDirectory(handle.get()));
  }

  QImage render(int index, double scale) const override {
    TiffHandle handle(bytes_);
    if (!handle.get() || !TIFFSetDirectory(handle.get(), static_cast<tdir_t>(index))) return {};
    std::uint32_t width = 0, height = 0;
    TIFFGetField(handle.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(handle.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || double(width) * height > kMaxTiffPagePixels) return {};
    char message[1024];
    if (!TIFFRGBAImageOK(handle.get(), message)) return {};
    std::vector<std::uint32_t> raster;
    try {
      raster.resize(static_cast<std::size_t>(width) * height);
    } catch (const std::bad_alloc&) {
      return {};
    }
    if (!TIFFReadRGBAImageOriented(handle.get(), width, height, raster.data(), ORIENTATION_TOPLEFT,
                                   0)) {
      return {};
    }
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
    if (image.isNull()) return {};
    for (std::uint32_t y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
      const std::uint32_t* source = raster.data() + static_cast<std::size_t>(y) * width;
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t p = source[x];
        line[x] = qRgba(static_cast<int>(TIFFGetR(p)), static_cast<int>(TIFFGetG(p)),
                        static_cast<int>(TIFFGetB(p)), static_cast<int>(TIFFGetA(p)));
      }
    }
    // Keep only what the screen shows of a large scan.
    if (scale < 1.0) {
      const QSize shown(std::max(1, static_cast<int>(std::lround(width * scale))),
                        std::max(1, static_cast<int>(std::lround(height * scale))));
      return image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
  }

 private:
  QByteArray bytes_;
};

}  // namespace

bool LooksLikePdf(const QByteArray& bytes) {
  // Readers accept a few bytes of junk before the header, as poppler does.
  return bytes.left(1024).contains("%PDF-");
}

bool LooksLikeTiff(const QByteArray& bytes) {
  return bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
}

std::unique_ptr<DocumentPages> OpenPdfPages(const QByteArray& bytes) {
  static const bool quiet = [] {
    Poppler::setDebugErrorFunction(QuietPoppler, QVariant());
    return true;
  }();
  (void)quiet;
  auto document = Poppler::Document::loadFromData(bytes);
  if (!document || document->isLocked()) return nullptr;
  return std::make_unique<PdfPages>(std::move(document));
}

std::unique_ptr<DocumentPages> OpenTiffPages(const QByteArray& bytes) {
  auto pages = std::make_unique<TiffPages>(bytes);
  if (pages->count() == 0) return nullptr;
  return pages;
}
