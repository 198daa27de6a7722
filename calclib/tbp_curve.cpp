// The TBP curve from component boiling points and fractions: Blend_TBP and
// Blend_GetTBPCutsFromNBP, and the curve support shared by the other curve functions.
//
// The construction follows the usual pseudo-component representation of an assay: a cut
// stands at the volume midpoint of its interval on the curve, the points are joined by a
// monotone interpolant (Fritsch and Carlson 1980) and the end points extend the first and
// last segments; see Riazi, M.R. (2005), Characterization and Properties of Petroleum
// Fractions, ASTM MNL50, ch. 4.
#include "calclib/tbp_curve.h"

#include <algorithm>
#include <array>

#include "calclib/quillon.h"

namespace quillon {
namespace {

// Share of the total below which a component is left out of the curve.
constexpr double kNegligibleShare = 1e-12;

bool isUsableShare(double fraction) { return fraction > 0.0 && std::isfinite(fraction); }

}  // namespace

bool TbpCurve::build(const double* fractions, const double* boiling_K, int n, bool centroid) {
  if (fractions == nullptr || boiling_K == nullptr || n <= 0) return false;
  m_centroid = centroid;

  // Collected as (boiling temperature, fraction) in the knots' (y, x) until placed.
  std::vector<Knot>& knots = m_knots;
  knots.clear();
  knots.reserve(static_cast<std::size_t>(n) + 2);
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    if (!isUsableShare(fractions[i]) || !isUsableTemperature(boiling_K[i])) continue;
    knots.push_back({fractions[i], boiling_K[i]});
    total += fractions[i];
  }
  if (knots.empty() || !(total > 0.0) || !std::isfinite(total)) return false;

  std::sort(knots.begin(), knots.end(), [](const Knot& a, const Knot& b) { return a.y < b.y; });
  std::size_t kept = 0;
  for (const Knot& component : knots) {
    if (kept > 0 && knots[kept - 1].y == component.y) {
      knots[kept - 1].x += component.x;
    } else {
      knots[kept++] = component;
    }
  }
  knots.resize(kept);
  std::erase_if(knots, [total](const Knot& c) { return c.x <= kNegligibleShare * total; });

  // Fractions become cumulative positions: the interval's end (interval form) or middle
  // (centroid form).
  double cumulative = 0.0;
  for (Knot& component : knots) {
    const double share = component.x / total;
    component.x = centroid ? cumulative + 0.5 * share : cumulative + share;
    cumulative += share;
  }
  if (!centroid) {
    knots.back().x = 1.0;
    knots.insert(knots.begin(), Knot{0.0, knots.front().y});
    return true;
  }
  if (knots.size() == 1) {
    knots.front().x = 0.5;
    return true;
  }

  const Knot first = knots[0];
  const Knot second = knots[1];
  const Knot last = knots[knots.size() - 1];
  const Knot beforeLast = knots[knots.size() - 2];
  // Straight extension of the end segments. Since a centroid lies no further from its end of
  // the curve than from its neighbour's centroid, the extension changes the temperature by at
  // most the segment's own change.
  const double initial_K =
      std::max(first.y - (second.y - first.y) * first.x / (second.x - first.x), 0.5 * first.y);
  const double final_K =
      last.y + (last.y - beforeLast.y) * (1.0 - last.x) / (last.x - beforeLast.x);
  knots.insert(knots.begin(), Knot{0.0, initial_K});
  knots.push_back({1.0, final_K});
  return true;
}

double TbpCurve::at(double frac) const {
  return m_centroid ? pchipAt(m_knots, frac) : linearAt(m_knots, frac);
}

void keepPhysical(std::span<double> points_K, std::size_t anchor, double floor_K,
                  double ceiling_K) {
  for (std::size_t i = anchor; i-- > 0;) {
    points_K[i] = std::min(points_K[i], points_K[i + 1]);
    points_K[i] = std::max(points_K[i], std::min(floor_K, points_K[i + 1]));
  }
  for (std::size_t i = anchor + 1; i < points_K.size(); ++i) {
    points_K[i] = std::max(points_K[i], points_K[i - 1]);
    points_K[i] = std::min(points_K[i], std::max(ceiling_K, points_K[i - 1]));
  }
}

void readCurve(std::span<const double> fractions, std::span<const double> points_K,
               const double* requested, int k, double* out_K) {
  std::array<Knot, 16> knots{};
  const std::size_t count = std::min(points_K.size(), knots.size());
  for (std::size_t i = 0; i < count; ++i) knots[i] = {fractions[i], points_K[i]};
  const std::span<const Knot> curve(knots.data(), count);
  for (int i = 0; i < k; ++i) {
    out_K[i] =
        isUsableFraction(requested[i]) ? emptyUnlessPhysical(pchipAt(curve, requested[i])) : kEmpty;
  }
}

}  // namespace quillon

using quillon::TbpCurve;

namespace {

// Both entry points read the same curve; only their argument orders differ.
bool readTbpCurve(const double* fractions, const double* boiling_K, int n, double* out_K,
                  const double* requested, int k, int option) {
  if (out_K == nullptr || requested == nullptr || k <= 0) return false;
  return quillon::guardedCurve([&] {
    TbpCurve curve;
    if (!curve.build(fractions, boiling_K, n, option != 0)) return false;
    for (int i = 0; i < k; ++i) {
      out_K[i] = quillon::isUsableFraction(requested[i])
                     ? quillon::emptyUnlessPhysical(curve.at(requested[i]))
                     : quillon::kEmpty;
    }
    return true;
  });
}

}  // namespace

QUILLON_API bool Blend_TBP(const double* fractions, const double* boiling_K, int n,
                           double* temperatures_K, const double* cumulativeFractions, int k,
                           int option, double /*reserved1*/, double /*reserved2*/) {
  return readTbpCurve(fractions, boiling_K, n, temperatures_K, cumulativeFractions, k, option);
}

QUILLON_API bool Blend_GetTBPCutsFromNBP(double* temperatures_K, const double* cutFractions, int k,
                                         const double* boiling_K, const double* fractions, int n,
                                         int option) {
  return readTbpCurve(fractions, boiling_K, n, temperatures_K, cutFractions, k, option);
}
