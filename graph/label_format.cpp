#include "graph/label_format.h"

#include <array>
#include <charconv>

namespace graph {
namespace {

// std::to_chars with a precision formats as printf would in the C locale, independent of the
// process's locale.
std::string FormatGeneral(double value, int precision) {
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                              std::chars_format::general, precision);
  if (result.ec != std::errc{}) return {};
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string FormatLabelG(double value) {
  return FormatGeneral(value, 6);
}
std::string FormatLabelG4(double value) {
  return FormatGeneral(value, 4);
}

}  // namespace graph
