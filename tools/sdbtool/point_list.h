#pragma once
// The text point list that `sdbtool gen` reads: one point per line, "x y pressure time" as
// decimal integers separated by blanks; blank lines and lines starting with '#' are ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "signdata/sign_data_blob.h"

namespace sdbtool {

// The points, or nothing with `error` naming the first bad line.
std::optional<std::vector<_tagSIGPOINTDATA>> ParsePointList(std::string_view text,
                                                            std::string& error);

}  // namespace sdbtool
