// The shape shared by the cut-difference interconversions (API 3A1.1, 3A2.1, 3A3.1): the
// 50 % point maps on its own, every other point follows from its inner neighbour by a
// relation between the two curves' differences across the cut. Internal to the library.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "calclib/tbp_curve.h"

namespace quillon {

/// The anchor map of the conversions whose two curves share their 50 % point.
inline double identity(double t_K) { return t_K; }

/// Power law of one cut: difference out = coefficient * (difference in)^exponent.
struct CutLaw {
  double coefficient;
  double exponent;
};

/// Converts a curve of N points (K) outward from the point at index anchor.
///
/// mapAnchor(T_K) gives the anchor's converted temperature; mapCut(cut, difference_K) the
/// converted difference across cut (numbered by its lower point) for a non-negative
/// difference. An empty input point, or a falling difference, makes that point and every
/// point beyond it empty; a converted value that is not physical is empty. False, with out_K
/// untouched, when a pointer is null or the anchor is empty.
template <std::size_t N, class MapAnchor, class MapCut>
bool convertOutward(const double* in_K, double* out_K, std::size_t anchor, MapAnchor mapAnchor,
                    MapCut mapCut) {
  if (in_K == nullptr || out_K == nullptr || !isUsableTemperature(in_K[anchor])) return false;
  std::array<double, N> result;
  result.fill(kEmpty);
  result[anchor] = emptyUnlessPhysical(mapAnchor(in_K[anchor]));

  for (std::size_t i = anchor; i-- > 0;) {
    if (result[i + 1] == kEmpty || !isUsableTemperature(in_K[i])) break;
    const double difference = in_K[i + 1] - in_K[i];
    if (difference < 0.0) break;
    result[i] = emptyUnlessPhysical(result[i + 1] - mapCut(i, difference));
  }
  for (std::size_t i = anchor + 1; i < N; ++i) {
    if (result[i - 1] == kEmpty || !isUsableTemperature(in_K[i])) break;
    const double difference = in_K[i] - in_K[i - 1];
    if (difference < 0.0) break;
    result[i] = emptyUnlessPhysical(result[i - 1] + mapCut(i - 1, difference));
  }
  for (std::size_t i = 0; i < N; ++i) out_K[i] = result[i];
  return true;
}

/// Converts a monotone curve of N usable points (K) outward from the anchor, as
/// convertOutward but without empty points: the curve functions feed it their own TBP curve
/// and keep the result physical afterwards (keepPhysical).
template <std::size_t N, class MapAnchor, class MapCut>
std::array<double, N> convertCurve(const std::array<double, N>& in_K, std::size_t anchor,
                                   MapAnchor mapAnchor, MapCut mapCut) {
  std::array<double, N> result{};
  result[anchor] = mapAnchor(in_K[anchor]);
  for (std::size_t i = anchor; i-- > 0;) {
    result[i] = result[i + 1] - mapCut(i, std::max(in_K[i + 1] - in_K[i], 0.0));
  }
  for (std::size_t i = anchor + 1; i < N; ++i) {
    result[i] = result[i - 1] + mapCut(i - 1, std::max(in_K[i] - in_K[i - 1], 0.0));
  }
  return result;
}

/// A degF power law applied to a difference in K (the laws are fitted on degF differences).
inline double powerLawOnKelvin(const CutLaw& law, double difference_K) {
  return law.coefficient * std::pow(1.8 * difference_K, law.exponent) / 1.8;
}

/// A converted difference is at most this many times the difference it comes from. Published
/// examples reach about 4; an inverted law with an exponent above 1 has an infinite slope at
/// zero and would turn the vanishing differences of a narrow-boiling stream into a slope.
inline constexpr double kMaxDifferenceRatio = 5.0;

/// The inverse of powerLawOnKelvin, limited to kMaxDifferenceRatio times its argument.
inline double inversePowerLawOnKelvin(const CutLaw& law, double difference_K) {
  return std::min(std::pow(1.8 * difference_K / law.coefficient, 1.0 / law.exponent) / 1.8,
                  kMaxDifferenceRatio * difference_K);
}

}  // namespace quillon
