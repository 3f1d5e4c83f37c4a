#pragma once
// Whether a content stream (a page's, or a form's such as an annotation's appearance) shows
// anything: paints, shows text, or draws an image or another form. It is read as the readers
// read it, operator by operator, but where they could take its bytes apart differently, or where
// an operator is not one that is known to draw nothing, the stream counts as drawing: what a
// reader shows is never taken from one reader's pixels.
//
// The stream is outside input: every byte is looked at at most a few times, nesting has a limit,
// and nothing is allocated by what the stream claims.

#include <cstdint>
#include <string_view>

// What a content stream does that shows something, as bits.
enum ContentDrawing : std::uint32_t {
  kDrawsPaint = 1u << 0,            // a path filled or stroked, or a shading (sh)
  kDrawsText = 1u << 1,             // text shown in a mode that paints it
  kDrawsInvisibleText = 1u << 2,    // text shown in render mode 3 or 7: no pixel, but search,
                                    // copy and text extraction read it
  kDrawsXObject = 1u << 3,          // an image or a form drawn by name (Do)
  kDrawsInlineImage = 1u << 4,      // BI ... ID ... EI
  kDrawsUnknownOperator = 1u << 5,  // an operator not known to draw nothing (d0, d1 included)
  kDrawsUnclear = 1u << 6,          // bytes that readers may take apart differently, or nesting
                                    // (q/Q, BT/ET, BMC/EMC, BX/EX, arrays, strings) not closed
};

inline constexpr std::uint32_t kContentDrawingBits = (1u << 7) - 1;

// The ContentDrawing bits of `content` (decoded data); 0 when it draws nothing. Reading stops at
// an inline image or at bytes that are unclear: what follows them is not reliably the same
// for every reader.
std::uint32_t ScanContentStream(std::string_view content);
