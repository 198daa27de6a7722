// The true-boiling-point curve of a stream built from its components, and the small pieces
// every curve function shares: the empty value, temperature units and the guards that keep a
// converted curve physical. Internal to the library.
#pragma once

#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

#include "calclib/monotone_cubic.h"

namespace quillon {

inline constexpr double kEmpty = -32767.0;

/// Boiling temperatures outside (0, kMaxBoiling_K) K count as missing: nothing a stream
/// carries boils near it, and the bound keeps every extrapolation finite.
inline constexpr double kMaxBoiling_K = 2000.0;

inline bool isUsableTemperature(double t_K) { return t_K > 0.0 && t_K < kMaxBoiling_K; }

/// A requested curve position is a fraction distilled in [0, 1].
inline bool isUsableFraction(double frac) { return frac >= 0.0 && frac <= 1.0; }

inline double toDegF(double t_K) { return 1.8 * t_K - 459.67; }
inline double fromDegF(double t_degF) { return (t_degF + 459.67) / 1.8; }

/// x^p for p > 0, continued as an odd function for negative x (no NaN for any finite x).
inline double signedPow(double x, double p) { return std::copysign(std::pow(std::fabs(x), p), x); }

/// Output rule of every curve and conversion: finite temperatures above 0 K, else empty.
inline double emptyUnlessPhysical(double t_K) {
  return std::isfinite(t_K) && t_K > 0.0 ? t_K : kEmpty;
}

/// TBP curve of a stream: temperature in K against cumulative fraction distilled.
///
/// Components with a usable boiling temperature and a positive fraction take part; fractions
/// are renormalised over them, components of equal boiling temperature are one, and
/// components below 1e-12 of the total are left out (they cannot move the curve, and their
/// knots would coincide). Sorting by boiling temperature is the only n log n step.
///
/// Centroid form: each component stands at the middle of its cumulative interval; the knots
/// are joined by PCHIP, and the 0 % and 100 % points extend the first and last segments
/// linearly (the extension can change by no more than the adjacent segment does, and the
/// initial point stays above half the lightest boiling temperature).
/// Interval form: perfect fractionation, the staircase of cumulative fraction against
/// boiling temperature with its corners (Tb_i, V_i) joined linearly; the curve starts flat at
/// the lightest boiling temperature.
/// A single component gives a flat curve at its boiling temperature in both forms.
class TbpCurve {
 public:
  /// Builds the curve; false when no component takes part (all fractions zero, say).
  bool build(const double* fractions, const double* boiling_K, int n, bool centroid);

  /// Temperature in K at a fraction distilled in [0, 1]. Only after a successful build.
  double at(double frac) const;

 private:
  std::vector<Knot> m_knots;
  bool m_centroid = true;
};

/// Guards a converted curve so that it stays monotone and physical: walking outward from the
/// anchor point, a point below it is raised to min(floor_K, its upper neighbour) when lower
/// than that, and a point above it is lowered to max(ceiling_K, its lower neighbour) when
/// higher. Published conversions only reach these limits far outside their fitted range.
void keepPhysical(std::span<double> points_K, std::size_t anchor, double floor_K, double ceiling_K);

/// Writes the PCHIP through (fractions[i], points_K[i]) at each requested fraction into
/// out_K; a request that is not a fraction in [0, 1] gives the empty value.
void readCurve(std::span<const double> fractions, std::span<const double> points_K,
               const double* requested, int k, double* out_K);

/// Runs a curve function body, turning an allocation failure into a false result (no
/// exception crosses the library's C interface).
template <class Body>
bool guardedCurve(Body body) noexcept {
  try {
    return body();
  } catch (...) {
    return false;
  }
}

}  // namespace quillon
