#pragma once
// Number labels of the chart axes. They are formatted as printf's "%g" and "%.4g" would in the
// C locale, whatever locale the user runs: a German decimal comma would make "0,5" on one
// machine and "0.5" on another for the same chart.

#include <string>

namespace graph {

// "%g": six significant digits, exponent form for very small or large values.
std::string FormatLabelG(double value);
// "%.4g": four significant digits.
std::string FormatLabelG4(double value);

}  // namespace graph
