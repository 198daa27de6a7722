// Blend_spline: the monotone cubic through a few points, as the engine uses it to read the
// percentage evaporated at a temperature off a seven-point D86 curve.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "calclib/quillon.h"

namespace {

constexpr double kE = -32767.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> spline(const std::vector<double>& x, const std::vector<double>& y,
                           const std::vector<double>& at) {
  std::vector<double> out(at.size(), 123.0);
  EXPECT_TRUE(Blend_spline(static_cast<int>(x.size()), x.data(), y.data(),
                           static_cast<int>(at.size()), at.data(), out.data()));
  return out;
}

// Test vector of the monotone interpolant (Fritsch and Carlson 1980) through a D86 curve
// (percent, degC), computed independently.
TEST(BlendSpline, ReproducesMonotoneCubicValues) {
  const std::vector<double> percent = {0, 10, 30, 50, 70, 90, 95};
  const std::vector<double> d86 = {36.5, 54, 77, 101.5, 131, 171, 186.5};
  const std::vector<double> at = {5, 20, 40, 60, 80, 92.5};
  const std::vector<double> expected = {45.912, 66.086, 88.870, 115.351, 148.892, 178.263};
  const std::vector<double> out = spline(percent, d86, at);
  for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(out[i], expected[i], 0.0005);
  // Through every point, and clamped to the end values outside them.
  EXPECT_EQ(spline(percent, d86, percent), d86);
  EXPECT_EQ(spline(percent, d86, {-10, 200}), (std::vector<double>{36.5, 186.5}));
}

// Read sideways, a D86 curve with a flat stretch (a boiling point shared by several points)
// becomes a vertical step: below it the percentage stays under the step, above it over, and
// at it the middle of the step.
TEST(BlendSpline, FlatStretchBecomesStep) {
  const std::vector<double> temperature = {350, 360, 360, 360, 380, 400, 420};
  const std::vector<double> percent = {0, 10, 30, 50, 70, 90, 100};
  const std::vector<double> out = spline(temperature, percent, {359.999, 360, 360.001});
  EXPECT_LE(out[0], 10.0);
  EXPECT_NEAR(out[0], 10.0, 0.01);
  EXPECT_EQ(out[1], 30.0);
  EXPECT_GE(out[2], 50.0);
  EXPECT_NEAR(out[2], 50.0, 0.01);

  std::vector<double> sweep;
  for (double t = 340; t <= 430; t += 0.25) sweep.push_back(t);
  const std::vector<double> swept = spline(temperature, percent, sweep);
  for (std::size_t i = 1; i < swept.size(); ++i) EXPECT_GE(swept[i], swept[i - 1]);

  // A curve that is one flat stretch: below 0 %, above 100 %.
  const std::vector<double> flat(7, 371.6);
  EXPECT_EQ(spline(flat, percent, {366.48, 422.04}), (std::vector<double>{0.0, 100.0}));
}

// Points without a value are left out; queries without a value give the empty value.
TEST(BlendSpline, SkipsEmptyPointsAndPassesEmptyQueries) {
  const std::vector<double> x = {350, 360, 380, 400, 420};
  const std::vector<double> y = {0, 10, 50, 90, 100};
  const std::vector<double> xPadded = {350, kE, 360, 370, 380, kNaN, 400, 420};
  const std::vector<double> yPadded = {0, 5, 10, kE, 50, 60, 90, 100};
  const std::vector<double> at = {355, 366.48, 390, 410};
  EXPECT_EQ(spline(xPadded, yPadded, at), spline(x, y, at));
  EXPECT_EQ(spline(x, y, {kE, kNaN, 360}), (std::vector<double>{kE, kE, 10.0}));
  EXPECT_EQ(spline({400}, {42}, {300, 400, 500}), (std::vector<double>{42, 42, 42}));
}

TEST(BlendSpline, RejectsUnusableInputWithoutTouchingOutput) {
  const std::array<double, 3> decreasing = {360, 350, 370};
  const std::array<double, 3> values = {0, 50, 100};
  const std::array<double, 3> empty = {kE, kNaN, kE};
  const std::array<double, 2> at = {355, 365};
  std::array<double, 2> out = {123.0, 123.0};
  EXPECT_FALSE(Blend_spline(3, decreasing.data(), values.data(), 2, at.data(), out.data()));
  EXPECT_FALSE(Blend_spline(3, empty.data(), values.data(), 2, at.data(), out.data()));
  EXPECT_FALSE(Blend_spline(0, values.data(), values.data(), 2, at.data(), out.data()));
  EXPECT_FALSE(Blend_spline(3, values.data(), values.data(), 0, at.data(), out.data()));
  EXPECT_FALSE(Blend_spline(3, nullptr, values.data(), 2, at.data(), out.data()));
  EXPECT_FALSE(Blend_spline(3, values.data(), values.data(), 2, nullptr, out.data()));
  EXPECT_EQ(out, (std::array<double, 2>{123.0, 123.0}));
}

}  // namespace
