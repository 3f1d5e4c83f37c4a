#pragma once
// The two ways verify/drawing/page_drawing.h opens a document, each over one of poppler's
// frontends.

#include <string>
#include <string_view>

#include "verify/drawing/page_drawing.h"

// Over poppler's C++ frontend, drawn as on screen. `bytes` fits an int.
OpenedDocument OpenForScreen(std::string_view bytes, const std::string& which);
// Over poppler's GLib frontend, drawn as printed.
OpenedDocument OpenForPrint(std::string_view bytes, const std::string& which);
