/*
 * Feeds short point lists to the line fit and compares the intercept and slope, or the run-time
 * error and the code offset it carries, with exact values. Fit lays the points out as FitLine
 * expects and turns a raised error into data, so that one table can hold both successes and
 * failures. A separate test calls FitLine directly to see that its result variables survive an
 * error.
 */
#include "fit/fit_line.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "fit/code_addresses.h"
#include "tests/support/raised.h"

namespace {

// Without an error, at stays 0; with one, a and b keep their starting zeros and mean nothing.
struct Outcome {
  float a = 0;
  float b = 0;
  std::optional<conio::RunErrorNumber> error = std::nullopt;  // the run-time error raised
  std::uint16_t at = 0;
};

Outcome Fit(const std::vector<std::pair<float, float>>& points) {
  fit::Points x{}, y{};
  // Points are stored from element 1 on, and element 0 stays zero.
  for (std::size_t i = 0; i < points.size(); ++i) {
    x[i + 1] = points[i].first;
    y[i + 1] = points[i].second;
  }
  const float n = static_cast<float>(points.size());
  Outcome outcome;
  const auto error = kavlorn_test::Raised([&] { fit::FitLine(x, y, n, outcome.a, outcome.b); });
  if (error) {
    outcome.error = error->number;
    outcome.at = error->at.offset;
  }
  return outcome;
}

TEST(FitLine, WorkedExamples) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> points;
    Outcome expected;
  } cases[] = {
      {"two points", {{1, 3}, {2, 5}}, {1, 2, {}, 0}},
      {"an exact line", {{1, -1}, {2, 1}, {3, 3}, {4, 5}, {5, 7}}, {-3, 2, {}, 0}},
      {"a falling line", {{-2, 10}, {0, 4}, {2, -2}}, {4, -3, {}, 0}},
      {"no points: 0/0 in the mean",
       {},
       {0, 0, conio::RunErrorNumber::kOverflow, fit::at::FIT_MEAN_X.offset}},
      {"one exact point: 0/0 in the slope",
       {{3, 7}},
       {0, 0, conio::RunErrorNumber::kOverflow, fit::at::FIT_SLOPE.offset}},
      {"equal x, exact mean of y",
       {{1, 3}, {1, 5}},
       {0, 0, conio::RunErrorNumber::kOverflow, fit::at::FIT_SLOPE.offset}},
      {"equal x, rounded mean of y",
       {{1, 1}, {1, 2}, {1, 2}},
       {0, 0, conio::RunErrorNumber::kDivisionByZero, fit::at::FIT_SLOPE.offset}},
      // The stored square of 0.1 is not its exact square, so the denominator
      // is its rounding error; the product with 2 is exact, so the slope is 0.
      {"one point with an inexact square", {{0.1f, 2}}, {2, 0, {}, 0}},
      {"a sum beyond the Single range",
       {{1, 3e38f}, {1, 3e38f}},
       {0, 0, conio::RunErrorNumber::kOverflow, fit::at::FIT_SUM_Y.offset}},
      {"a square beyond the Single range",
       {{2e19f, 1}, {1, 2}},
       {0, 0, conio::RunErrorNumber::kOverflow, fit::at::FIT_SUM_XX.offset}},
  };
  for (const Case& c : cases) {
    const Outcome got = Fit(c.points);
    EXPECT_EQ(got.error, c.expected.error) << c.what;
    EXPECT_EQ(got.at, c.expected.at) << c.what;
    // The zeros in the failing rows are fillers, so a and b are compared after a success alone.
    if (!c.expected.error) {
      EXPECT_EQ(got.a, c.expected.a) << c.what;
      EXPECT_EQ(got.b, c.expected.b) << c.what;
    }
  }
}

TEST(FitLine, TheErrorLeavesTheResultsAlone) {
  fit::Points x{}, y{};
  float a = 11, b = 22;
  const float n = 0;
  EXPECT_THROW(fit::FitLine(x, y, n, a, b), conio::RunError);
  EXPECT_EQ(a, 11);
  EXPECT_EQ(b, 22);
}

// Each sum is rounded to Single where it is stored: adding 1 to 2^24 leaves
// 2^24, twice. Exact sums would give b = -2^-24 and a = 1.0000001 here.
TEST(FitLine, EverySumIsRoundedAtItsStore) {
  // 2^24 + 1 lies halfway between two Singles and goes to the even one, 2^24. The stored sums are
  // therefore 2^24 for x, 2^48 for its squares, and 2 for both y and xy.
  const Outcome got = Fit({{16777216.0f, 0}, {1, 1}, {1, 1}});
  EXPECT_FALSE(got.error);
  EXPECT_EQ(got.b, -0x1.fffffcp-25f);
  EXPECT_EQ(got.a, 1.0f);
}

}  // namespace
