#pragma once
// The least-squares line y = a + b*x through points 1 to n.

#include <array>

namespace fit {

// The most points a run reads; both entry loops and the arrays stop here.
inline constexpr int MAX_POINTS = 1000;

// Point i stands at index i; index 0 is never used.
using Points = std::array<float, MAX_POINTS + 1>;

// Sets a and b from x(1..n), y(1..n). Every sum is rounded to Single where it
// is stored, in the order and form below; a fault raises its run-time error
// at the failing step.
void FitLine(const Points& x, const Points& y, const float& n, float& a, float& b);

}  // namespace fit
