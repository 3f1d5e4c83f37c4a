#include "tools/sdbtool/point_list.h"

#include <charconv>

namespace sdbtool {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Reads one integer of type T after optional blanks; false when there is none or it does not
// fit.
template <class T>
bool NextNumber(std::string_view& line, T& value) {
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  if (line.empty()) return false;
  const char* begin = line.data();
  if (*begin == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, line.data() + line.size(), value);
  if (ec != std::errc() || (end != line.data() + line.size() && !IsBlank(*end))) return false;
  line.remove_prefix(static_cast<std::size_t>(end - line.data()));
  return true;
}

}  // namespace

std::optional<std::vector<_tagSIGPOINTDATA>> ParsePointList(std::string_view text,
                                                            std::string& error) {
  std::vector<_tagSIGPOINTDATA> points;
  std::size_t lineNumber = 0;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    ++lineNumber;

    std::string_view rest = line;
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '#') continue;

    _tagSIGPOINTDATA p;
    if (!NextNumber(rest, p.x) || !NextNumber(rest, p.y) || !NextNumber(rest, p.pressure) ||
        !NextNumber(rest, p.time)) {
      error =
          "line " + std::to_string(lineNumber) + ": expected four integers \"x y pressure time\"";
      return std::nullopt;
    }
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) {
      error = "line " + std::to_string(lineNumber) + ": more than four values";
      return std::nullopt;
    }
    if (p.x == 0 && p.y == 0) {
      // Readers do not count points at the origin, so everything after one would be lost.
      error = "line " + std::to_string(lineNumber) + ": a point at (0, 0) cannot be stored";
      return std::nullopt;
    }
    points.push_back(p);
  }
  return points;
}

}  // namespace sdbtool
