/*
 * Checks a document's length, then passes its bytes to the poppler frontend that draws the way
 * asked.
 */
#include "verify/drawing/page_drawing.h"

#include <climits>

#include "verify/drawing/page_drawing_backends.h"

OpenedDocument OpenForDrawing(std::string_view bytes, PageDrawing how, const std::string& which) {
  // Poppler counts a document's bytes in an int.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    OpenedDocument opened;
    opened.problem =
        "the " + which + " is too large for poppler (" + std::to_string(bytes.size()) + " bytes)";
    return opened;
  }
  // OpenForScreen requires a length that fits an int, so the check above must come first.
  return how == PageDrawing::kPrint ? OpenForPrint(bytes, which) : OpenForScreen(bytes, which);
}
