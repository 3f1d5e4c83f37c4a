#pragma once
// Whether libtiff reads every page of a TIFF file in memory as an image it can decode. The
// component's own reader (tiff_container.h) checks the structure; this checks what a viewer
// needs, so that the integrity status "not a valid TIFF" covers both.

#include <cstdint>
#include <span>

namespace grennix {

bool LibtiffReadsEveryPage(std::span<const std::uint8_t> file);

}  // namespace grennix
