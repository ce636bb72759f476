#include "fit/fit_line.h"

#include <type_traits>

#include "conio/number/extended.h"
#include "fit/code_addresses.h"

namespace fit {
namespace {

using conio::StoreSingle;

// Returns the element of point i, with the Single counter rounded to an
// index as every subscript is.
float Element(const Points& points, float i) {
  return points.at(static_cast<std::size_t>(conio::ToIndex(i, at::FIT_INDEX)));
}

// Computes the fit in the arithmetic of E, one of the two extended value
// types.
template <typename E>
void FitLineIn(const Points& x, const Points& y, const float& n, float& a, float& b) {
  const auto e = [](float value) { return E::FromSingle(value); };
  // Every local starts at zero, as every variable of the program does; sxx
  // and sxy are summed without being set first, so they rely on it.
  float sx = 0, sy = 0, sxx = 0, sxy = 0, xbar = 0, ybar = 0, i = 0, limit = 0;

  sx = 0;
  sy = 0;
  limit = n;
  for (i = 1; conio::SinglesAtMost(i, limit); i = conio::StoreSingleSum(i, 1, at::FIT_NEXT_I)) {
    // Each x(i) and y(i) of the body is the same element: i does not change
    // in it, and the first of them, x(i), raises what any would raise.
    const float xi = Element(x, i);
    const float yi = Element(y, i);
    sx = conio::StoreSingleSum(xi, sx, at::FIT_SUM_X);
    sy = conio::StoreSingleSum(yi, sy, at::FIT_SUM_Y);
    sxx = StoreSingle(e(xi) * e(xi) + e(sxx), at::FIT_SUM_XX);
    sxy = StoreSingle(e(xi) * e(yi) + e(sxy), at::FIT_SUM_XY);
  }
  xbar = StoreSingle(e(sx) / e(n), at::FIT_MEAN_X);
  ybar = StoreSingle(e(sy) / e(n), at::FIT_MEAN_Y);
  b = StoreSingle((e(sxy) - e(sx) * e(ybar)) / (e(sxx) - e(sx) * e(xbar)), at::FIT_SLOPE);
  a = StoreSingle(e(ybar) - e(b) * e(xbar), at::FIT_INTERCEPT);
}

}  // namespace

void FitLine(const Points& x, const Points& y, const float& n, float& a, float& b) {
  conio::InSelectedArithmetic(
      [&]<typename E>(std::type_identity<E>) { FitLineIn<E>(x, y, n, a, b); });
}

}  // namespace fit
