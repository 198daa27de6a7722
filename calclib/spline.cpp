// Blend_spline: monotone piecewise cubic Hermite interpolation through a handful of points
// (Fritsch and Carlson 1980, see monotone_cubic.h), used to read a distillation curve the
// other way round: the percentage evaporated at a temperature.
#include <algorithm>
#include <cmath>
#include <vector>

#include "calclib/monotone_cubic.h"
#include "calclib/quillon.h"
#include "calclib/tbp_curve.h"

namespace quillon {
namespace {

// A distinct abscissa. Points sharing an abscissa (a flat stretch of a distillation curve
// read sideways) make a vertical step there, from the first point's value to the last's.
struct Step {
  double x;
  double yFirst;
  double yLast;
  bool isJump() const { return yFirst != yLast; }
};

bool isUsableValue(double v) { return v != kEmpty && std::isfinite(v); }

double valueAt(const std::vector<Step>& steps, double x) {
  if (x < steps.front().x) return steps.front().yFirst;
  if (x > steps.back().x) return steps.back().yLast;
  const auto upper = std::upper_bound(steps.begin(), steps.end(), x,
                                      [](double value, const Step& s) { return value < s.x; });
  const std::size_t k = static_cast<std::size_t>(upper - steps.begin()) - 1;
  if (steps[k].x == x) return 0.5 * (steps[k].yFirst + steps[k].yLast);

  // The interpolant runs between the steps around the interval: each side of a step is a
  // curve of its own, leaving the step at its last value and reaching the next at its first.
  std::size_t begin = k;
  while (begin > 0 && !steps[begin].isJump()) --begin;
  std::size_t end = k + 1;
  while (end + 1 < steps.size() && !steps[end].isJump()) ++end;
  std::vector<Knot> run;
  run.reserve(end - begin + 1);
  for (std::size_t i = begin; i <= end; ++i) {
    run.push_back({steps[i].x, i == end ? steps[i].yFirst : steps[i].yLast});
  }
  return pchipAt(run, x);
}

}  // namespace
}  // namespace quillon

using namespace quillon;

// Points with an empty or non-finite coordinate are left out; the remaining abscissae must not
// decrease (false otherwise, outputs untouched). Queries outside the points take the end
// values; an empty or non-finite query gives the empty value.
QUILLON_API bool Blend_spline(int nPoints, const double* x, const double* y, int nQuery,
                              const double* queryX, double* queryY) {
  if (nPoints <= 0 || nQuery <= 0 || x == nullptr || y == nullptr || queryX == nullptr ||
      queryY == nullptr) {
    return false;
  }
  return guardedCurve([&] {
    std::vector<Step> steps;
    steps.reserve(static_cast<std::size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i) {
      if (!isUsableValue(x[i]) || !isUsableValue(y[i])) continue;
      if (!steps.empty() && x[i] < steps.back().x) return false;
      if (!steps.empty() && x[i] == steps.back().x) {
        steps.back().yLast = y[i];
      } else {
        steps.push_back({x[i], y[i], y[i]});
      }
    }
    if (steps.empty()) return false;
    for (int i = 0; i < nQuery; ++i) {
      queryY[i] = isUsableValue(queryX[i]) ? valueAt(steps, queryX[i]) : kEmpty;
      if (!std::isfinite(queryY[i])) queryY[i] = kEmpty;
    }
    return true;
  });
}
