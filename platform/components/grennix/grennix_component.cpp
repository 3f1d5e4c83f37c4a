// The TIFF signing component as a shared library of the components folder: reads the
// signature records, the embedded PDF and the seal of a TIFF file that the caller holds in
// memory, and turns bitmaps into TIFF images and back (docs/grennix-tiff-format.md).
//
// The per-page operations read only the way to the current page and that page, and a walk over
// the pages finds each page from the one before: a document with thousands of pages costs each
// page its own share, not the whole file.

#include <openssl/crypto.h>

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "platform/components/grennix/bitmap_image.h"
#include "platform/components/grennix/grennix.h"
#include "platform/components/grennix/grennix_format.h"
#include "platform/components/grennix/libtiff_check.h"
#include "platform/components/known_components.h"
#include "platform/deployment/secrets.h"
#include "platform/winapi/text_encoding.h"

namespace components {
namespace {

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80         ? 1
                         : (c >> 5) == 6  ? 2
                         : (c >> 4) == 14 ? 3
                         : (c >> 3) == 30 ? 4
                                          : 0;
    char32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    bool ok = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; ok && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      out.push_back(unicode::kReplacementCharacter);
      i += 1;
      continue;
    }
    unicode::AppendUtf16(out, code);
    i += length;
  }
  return out;
}

class GrennixComponent final : public IComponent, public IGrennix {
 public:
  void* QueryInterface(const Guid& iid) noexcept override {
    return iid == IGrennix::kIid ? static_cast<IGrennix*>(this) : nullptr;
  }

  HRESULT BitmapToImage(const dib::Bitmap& bitmap, std::vector<std::uint8_t>* image,
                        std::int32_t xResolution, std::int32_t yResolution) noexcept override {
    if (!image) return E_POINTER;
    return grennix::BitmapToTiff(bitmap, xResolution, yResolution, *image);
  }

  HRESULT ImageToBitmap(std::span<const std::uint8_t> image,
                        dib::Bitmap* bitmap) noexcept override {
    if (!bitmap) return E_POINTER;
    return grennix::TiffToBitmap(image, *bitmap);
  }

  HRESULT GetSignatureCount(std::span<const std::uint8_t> document,
                            std::int32_t* count) noexcept override {
    if (!count) return E_POINTER;
    try {
      std::vector<grennix::SignatureRecordView> records;
      const HRESULT hr = pageRecords(document, records);
      if (FAILED(hr)) return hr;
      *count = static_cast<std::int32_t>(records.size());
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT GetSignature(std::span<const std::uint8_t> document, std::vector<std::uint8_t>* signData,
                       std::u16string* userAndMachine, std::u16string* identification,
                       std::int32_t* kind, std::int32_t slotIndex) noexcept override {
    if (!signData || !userAndMachine || !identification || !kind) return E_POINTER;
    if (document.empty()) return E_INVALIDARG;
    try {
      if (slotIndex == kGrennixEmbeddedPdfSlot) {
        grennix::TiffContainer container;
        if (grennix::ParseTiffContainer(document, container) != grennix::TiffParse::kOk) {
          return E_FAIL;
        }
        const auto pdf = grennix::EmbeddedPdf(document, container);
        if (pdf.empty()) return E_FAIL;
        signData->assign(pdf.begin(), pdf.end());
        userAndMachine->clear();
        identification->clear();
        *kind = kGrennixEmbeddedPdfKind;
        return S_OK;
      }
      std::vector<grennix::SignatureRecordView> records;
      const HRESULT hr = pageRecords(document, records);
      if (FAILED(hr)) return hr;
      for (const auto& record : records) {
        if (record.slot != slotIndex) continue;
        signData->assign(record.signData.begin(), record.signData.end());
        *userAndMachine = Utf8ToUtf16(Text(record.userAndMachine));
        *identification = Utf8ToUtf16(Text(record.identification));
        *kind = record.kind;
        return S_OK;
      }
      return E_FAIL;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT GetSignatureRect(std::span<const std::uint8_t> document, std::int32_t* left,
                           std::int32_t* top, std::int32_t* right, std::int32_t* bottom,
                           std::int32_t slotIndex) noexcept override {
    if (!left || !top || !right || !bottom) return E_POINTER;
    try {
      std::vector<grennix::SignatureRecordView> records;
      const HRESULT hr = pageRecords(document, records);
      if (FAILED(hr)) return hr;
      for (const auto& record : records) {
        if (record.slot != slotIndex) continue;
        *left = record.left;
        *top = record.top;
        *right = record.right;
        *bottom = record.bottom;
        return S_OK;
      }
      return E_FAIL;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT SelectPage(std::int32_t page) noexcept override {
    if (page < 1) return E_INVALIDARG;
    // The page found is kept for the same page, and for the next one, which it leads to.
    if (found_ && page != currentPage_ && page != found_->page + 1) found_.reset();
    currentPage_ = page;
    return S_OK;
  }

  HRESULT GetIntegrityStatus(std::span<const std::uint8_t> document,
                             std::int32_t* status) noexcept override {
    if (!status) return E_POINTER;
    if (document.empty()) return E_INVALIDARG;
    try {
      grennix::TiffContainer container;
      if (grennix::ParseTiffContainer(document, container) != grennix::TiffParse::kOk ||
          !grennix::LibtiffReadsEveryPage(document)) {
        *status = grennix::kNotTiff;
        return S_OK;
      }
      std::uint8_t key[deployment::kTiffSealKeySize];
      deployment::RevealTiffSealKey(key);
      *status = grennix::CheckSeal(document, container, key);
      OPENSSL_cleanse(key, sizeof key);
      return S_OK;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  // The page directory found last, with the chain of directories that led to it. The
  // operations on one page find its directory once, and a walk that selects page after page
  // finds each from the one before (a directory met twice on the way is a loop), as long as they
  // are handed the same bytes (the same place and length, the same header, and the same
  // directory found last). Selecting any other page forgets it: the chain is followed afresh
  // from the header. A walk over the pages starts at page 1, which the header names, so every
  // walk finds its pages in its own bytes.
  struct FoundPage {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::int32_t page = 0;
    bool littleEndian = true;
    grennix::TiffDirectory directory;
    std::vector<std::uint8_t> header, table;  // the bytes the directory was read from
    std::unordered_set<std::size_t> chain;    // the directories of pages 1 to `page`
  };

  static std::span<const std::uint8_t> TableBytes(std::span<const std::uint8_t> document,
                                                  const grennix::TiffDirectory& directory) {
    const std::size_t size = 2 + 12 * directory.entries.size() + 4;
    return document.subspan(directory.offset, size);
  }

  bool StillFound(std::span<const std::uint8_t> document) const {
    if (!found_ || found_->data != document.data() || found_->size != document.size()) {
      return false;
    }
    const auto table = TableBytes(document, found_->directory);
    return std::equal(found_->header.begin(), found_->header.end(), document.begin()) &&
           std::equal(found_->table.begin(), found_->table.end(), table.begin(), table.end());
  }

  void Keep(std::span<const std::uint8_t> document, FoundPage& found) {
    found.data = document.data();
    found.size = document.size();
    found.page = currentPage_;
    found.header.assign(document.begin(), document.begin() + 8);
    const auto table = TableBytes(document, found.directory);
    found.table.assign(table.begin(), table.end());
  }

  // Finds the current page's directory into found_: false when the page cannot be read.
  bool FindCurrentPage(std::span<const std::uint8_t> document) {
    if (StillFound(document)) {
      if (found_->page == currentPage_) return true;
      if (found_->page + 1 == currentPage_ &&
          static_cast<std::size_t>(currentPage_) <= grennix::kMaxTiffPages) {
        grennix::TiffDirectory next;
        if (grennix::NextPageDirectory(document, found_->littleEndian, found_->directory, next) !=
                grennix::TiffParse::kOk ||
            !found_->chain.insert(next.offset).second) {
          found_.reset();
          return false;
        }
        found_->directory = std::move(next);
        Keep(document, *found_);
        return true;
      }
    }
    found_.reset();
    auto found = std::make_unique<FoundPage>();
    std::vector<std::size_t> chain;
    if (grennix::FindPageDirectory(document, static_cast<std::size_t>(currentPage_),
                                   found->littleEndian, found->directory,
                                   &chain) != grennix::TiffParse::kOk) {
      return false;
    }
    found->chain.insert(chain.begin(), chain.end());
    Keep(document, *found);
    found_ = std::move(found);
    return true;
  }

  // The records of the current page, read in place from `document`.
  HRESULT pageRecords(std::span<const std::uint8_t> document,
                      std::vector<grennix::SignatureRecordView>& records) {
    if (document.empty()) return E_INVALIDARG;
    if (!FindCurrentPage(document)) return E_FAIL;
    auto page = grennix::DirectorySignatureRecords(document, found_->directory);
    if (!page) return E_FAIL;
    records = std::move(*page);
    return S_OK;
  }

  static std::string Text(std::span<const std::uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
  }

  std::int32_t currentPage_ = 1;
  std::unique_ptr<FoundPage> found_;
};

}  // namespace
}  // namespace components

extern "C" __attribute__((visibility("default"))) HRESULT OrbComponentCreate(
    const char* clsid, components::IComponent** out) {
  return components::CreateComponent<components::GrennixComponent>(clsid, components::kClsidGrennix,
                                                                   out);
}
