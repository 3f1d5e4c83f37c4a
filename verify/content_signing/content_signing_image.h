#pragma once
// The signed image of a content-signing field as the verifier shows it: the pad library renders
// the record's image with its digest printed below it (a Windows bitmap file), and a second,
// short-lived instance of the PDF library wraps that bitmap into a one-page PDF for the result
// dialog's document view.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/winapi/hresult.h"

// The status RenderSignedImage reports when the pad library cannot be loaded.
inline constexpr std::int32_t kPadLibraryMissing = E_FAIL;
// The largest bitmap accepted from the pad library.
inline constexpr std::size_t kMaxSignedImageBytes = std::size_t{512} << 20;

struct SignedImage {
  // The status of the size query: 0, or the library's status (no bitmap then).
  std::int32_t status = kPadLibraryMissing;
  // The library's own text of a failing status, when it gives one.
  std::u16string errorText;
  // The bitmap file; empty when the rendering itself failed after the size query.
  std::vector<std::uint8_t> bitmap;
};

// Renders `image` through the pad library, first asking for the size, then into a buffer of that
// size. The pad type code is handed on as the library expects it (codes above 100 less 100).
SignedImage RenderSignedImage(std::span<const std::uint8_t> image, std::int32_t padTypeCode);

// The width and height (positive, also for a top-down bitmap) of a Windows bitmap file's
// information header; false for bytes that are no bitmap file.
bool BitmapSize(std::span<const std::uint8_t> bitmap, std::int32_t& width, std::int32_t& height);

// A one-page PDF of width x height points showing the bitmap, made through a second instance of
// the PDF library loaded for this call. S_OK and the PDF in `pdf` (replaced); E_FAIL with `pdf`
// empty when the library cannot be bound or refuses the bitmap.
HRESULT CreateImagePdf(std::span<const std::uint8_t> bitmap, std::int32_t width,
                       std::int32_t height, std::vector<std::uint8_t>& pdf);
