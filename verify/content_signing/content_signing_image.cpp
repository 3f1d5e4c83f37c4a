/*
 * Renders a record's image to a bitmap, reads a bitmap's sides and wraps a bitmap into a PDF. The
 * three functions keep no state between calls and pass bitmaps as plain file bytes. Library
 * failures come back as a status, false or an HRESULT, with the result left empty or untouched.
 */
#include "verify/content_signing/content_signing_image.h"

#include <new>

#include "platform/padlib/pad_library_binding.h"
#include "platform/pdflib/pdf_library_binding.h"
#include "platform/winapi/dib.h"

namespace {

constexpr std::int32_t kDigestSha256 = 2;
// Counted in bytes, as the library is told it; the text buffer has half as many elements, 256.
constexpr std::uint32_t kErrorTextBytes = 512;

}  // namespace

SignedImage RenderSignedImage(std::span<const std::uint8_t> image, std::int32_t padTypeCode) {
  SignedImage out;
  const padlib::PadLibraryFunctions* library = padlib::ActivePadLibrary();
  if (library == nullptr) return out;
  // 101 becomes 1, while 100 itself is passed unchanged.
  const std::int32_t code = padTypeCode > 100 ? padTypeCode - 100 : padTypeCode;
  std::uint32_t size = 0;
  out.status = library->KvRSACreateHashedImage(nullptr, &size, image.data(),
                                               static_cast<std::uint32_t>(image.size()), 0, code,
                                               kDigestSha256);
  if (out.status != 0) {
    KvWideChar text[kErrorTextBytes / 2] = {};
    std::uint32_t textSize = kErrorTextBytes;
    if (library->KvControlGetErrorString(text, &textSize, out.status) == 0) {
      // Ends the text inside the array even if the library filled it, since the assignment below
      // reads up to a zero.
      text[kErrorTextBytes / 2 - 1] = 0;
      out.errorText = text;
    }
    return out;
  }
  // From here on a failure leaves `status` at 0, so only an empty `bitmap` reveals it.
  if (size == 0 || size > kMaxSignedImageBytes) return out;
  try {
    std::vector<std::uint8_t> bitmap(size);
    if (library->KvRSACreateHashedImage(bitmap.data(), &size, image.data(),
                                        static_cast<std::uint32_t>(image.size()), 0, code,
                                        kDigestSha256) == 0 &&
        size <= bitmap.size()) {
      // The second call may report fewer bytes than the first; the unused tail is cut off.
      bitmap.resize(size);
      out.bitmap = std::move(bitmap);
    }
  } catch (const std::bad_alloc&) {
  }
  return out;
}

bool BitmapSize(std::span<const std::uint8_t> bitmap, std::int32_t& width, std::int32_t& height) {
  const std::optional<dib::Dimensions> sides =
      dib::BitmapFileDimensions(bitmap.data(), bitmap.size());
  if (!sides) return false;
  const std::int32_t w = sides->width;
  const std::int32_t h = sides->height;
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (w <= 0 || h == 0 || h == INT32_MIN) return false;
  width = w;
  height = h < 0 ? -h : h;  // a top-down bitmap is as tall as a bottom-up one
  return true;
}

HRESULT CreateImagePdf(std::span<const std::uint8_t> bitmap, std::int32_t width,
                       std::int32_t height, std::vector<std::uint8_t>& pdf) {
  pdf.clear();
  // A binding of its own: this instance lives only for this call.
  pdflib::PdfLibraryBinding library;
  if (!library.usable()) return E_FAIL;
  if (library.SetPageDimensions(width, height) != 1) return E_FAIL;
  library.SetOrigin(1);
  if (library.AddImageFromBytes(bitmap.data(), bitmap.size()) <= 0 ||
      library.DrawImage(0, 0, width, height) != 1) {
    return E_FAIL;
  }
  pdf = library.SaveToBytes();
  return pdf.empty() ? E_FAIL : S_OK;
}
