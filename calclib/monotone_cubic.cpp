// PCHIP evaluation [FC80, FB84]; see monotone_cubic.h.
#include "calclib/monotone_cubic.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace quillon {
namespace {

double secant(const Knot& a, const Knot& b) { return (b.y - a.y) / (b.x - a.x); }

bool sameSign(double a, double b) { return (a > 0.0 && b > 0.0) || (a < 0.0 && b < 0.0); }

// Slope at knot i of a run of at least two knots.
double slopeAt(std::span<const Knot> knots, std::size_t i) {
  const std::size_t last = knots.size() - 1;
  if (knots.size() == 2) return secant(knots[0], knots[1]);
  if (i == 0 || i == last) {
    // Three-point end formula [FC80], mirrored at the right end.
    const std::size_t a = i == 0 ? 0 : last;
    const std::size_t b = i == 0 ? 1 : last - 1;
    const std::size_t c = i == 0 ? 2 : last - 2;
    const double h0 = std::fabs(knots[b].x - knots[a].x);
    const double h1 = std::fabs(knots[c].x - knots[b].x);
    const double d0 = i == 0 ? secant(knots[a], knots[b]) : secant(knots[b], knots[a]);
    const double d1 = i == 0 ? secant(knots[b], knots[c]) : secant(knots[c], knots[b]);
    double d = ((2.0 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
    if (!sameSign(d, d0)) {
      d = 0.0;
    } else if (!sameSign(d0, d1) && std::fabs(d) > 3.0 * std::fabs(d0)) {
      d = 3.0 * d0;
    }
    return d;
  }
  const double hPrev = knots[i].x - knots[i - 1].x;
  const double hNext = knots[i + 1].x - knots[i].x;
  const double dPrev = secant(knots[i - 1], knots[i]);
  const double dNext = secant(knots[i], knots[i + 1]);
  if (!sameSign(dPrev, dNext)) return 0.0;
  // Weighted harmonic mean [FB84]; both secants share a sign, so no division by zero.
  const double w1 = 2.0 * hNext + hPrev;
  const double w2 = hNext + 2.0 * hPrev;
  return (w1 + w2) / (w1 / dPrev + w2 / dNext);
}

// Index k of the interval [x_k, x_k+1] holding x, for x strictly inside the knot range.
std::size_t intervalOf(std::span<const Knot> knots, double x) {
  const auto upper = std::upper_bound(knots.begin(), knots.end(), x,
                                      [](double value, const Knot& k) { return value < k.x; });
  return static_cast<std::size_t>(upper - knots.begin()) - 1;
}

}  // namespace

double pchipAt(std::span<const Knot> knots, double x) {
  if (x <= knots.front().x) return knots.front().y;
  if (x >= knots.back().x) return knots.back().y;
  const std::size_t k = intervalOf(knots, x);
  const Knot& left = knots[k];
  const Knot& right = knots[k + 1];
  if (left.y == right.y) return left.y;

  const double h = right.x - left.x;
  const double t = (x - left.x) / h;
  const double u = 1.0 - t;
  const double value = left.y * (1.0 + 2.0 * t) * u * u + slopeAt(knots, k) * h * t * u * u +
                       right.y * t * t * (3.0 - 2.0 * t) - slopeAt(knots, k + 1) * h * t * t * u;
  return std::clamp(value, std::min(left.y, right.y), std::max(left.y, right.y));
}

double linearAt(std::span<const Knot> knots, double x) {
  if (x <= knots.front().x) return knots.front().y;
  if (x >= knots.back().x) return knots.back().y;
  const std::size_t k = intervalOf(knots, x);
  const Knot& left = knots[k];
  const Knot& right = knots[k + 1];
  if (right.x <= left.x) return right.y;
  const double t = (x - left.x) / (right.x - left.x);
  return std::clamp(left.y + t * (right.y - left.y), std::min(left.y, right.y),
                    std::max(left.y, right.y));
}

}  // namespace quillon
