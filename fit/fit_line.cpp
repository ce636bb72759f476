#include "fit/fit_line.h"

#include "conio/extended.h"
#include "fit/code_addresses.h"

namespace fit {
namespace {

using conio::Extended;
using conio::StoreSingle;

Extended E(float value) {
  return Extended::FromSingle(value);
}

// The element of point i: the Single counter rounded to an index.
float Element(const Points& points, float i) {
  return points.at(static_cast<std::size_t>(conio::ToIndex(i, at::FIT_INDEX)));
}

}  // namespace

void FitLine(const Points& x, const Points& y, const float& n, float& a, float& b) {
  // Every local is zero at entry; sxx and sxy rely on it.
  float sx = 0, sy = 0, sxx = 0, sxy = 0, xbar = 0, ybar = 0, i = 0, limit = 0;

  sx = 0;
  sy = 0;
  limit = n;
  for (i = 1; E(i) <= E(limit); i = StoreSingle(E(i) + E(1), at::FIT_NEXT_I)) {
    sx = StoreSingle(E(Element(x, i)) + E(sx), at::FIT_SUM_X);
    sy = StoreSingle(E(Element(y, i)) + E(sy), at::FIT_SUM_Y);
    sxx = StoreSingle(E(Element(x, i)) * E(Element(x, i)) + E(sxx), at::FIT_SUM_XX);
    sxy = StoreSingle(E(Element(x, i)) * E(Element(y, i)) + E(sxy), at::FIT_SUM_XY);
  }
  xbar = StoreSingle(E(sx) / E(n), at::FIT_MEAN_X);
  ybar = StoreSingle(E(sy) / E(n), at::FIT_MEAN_Y);
  b = StoreSingle((E(sxy) - E(sx) * E(ybar)) / (E(sxx) - E(sx) * E(xbar)), at::FIT_SLOPE);
  a = StoreSingle(E(ybar) - E(b) * E(xbar), at::FIT_INTERCEPT);
}

}  // namespace fit
