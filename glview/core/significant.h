#pragma once
// Rounding to a number of significant digits, which turns the view's raw data extremes into
// tidy axis ranges.

// x rounded up (towards +infinity) to n significant digits; 0 stays 0. With n = 5, 123.456
// gives 123.46. A value that is not finite, or whose rounding would leave the float range,
// comes back unchanged.
float RoundUpSignificant(float x, int n);

// x rounded down (towards -infinity) to n significant digits; 123.456 gives 123.45.
float RoundDownSignificant(float x, int n);
