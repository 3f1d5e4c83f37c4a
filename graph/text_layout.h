#pragma once
// Line layout of the chart texts that do not fit their boxes: single-line texts end with an
// ellipsis, and the y legend is word-wrapped at blanks with an ellipsis on the last line that
// still fits. Widths come from a measuring function, so the layout is tested without fonts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace graph {

using TextWidth = std::function<int(std::string_view)>;

inline constexpr std::string_view kEllipsis = "...";

// `text` unchanged when it fits `width`; else its longest prefix (whole UTF-8 characters) that
// fits together with "...", followed by "..." (just "..." when nothing else fits).
std::string ElideRight(std::string_view text, int width, const TextWidth& measure);

// Breaks `text` into lines no wider than `width`, at blanks (a blank is not carried to the start
// of the next line); a word wider than the box is elided. At most `maxLines` lines are kept, and
// when text was left over the last kept line ends with "...". Fewer than one line: nothing.
std::vector<std::string> WrapWithEllipsis(std::string_view text, int width, int maxLines,
                                          const TextWidth& measure);

}  // namespace graph
