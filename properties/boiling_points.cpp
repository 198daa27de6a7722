// Average boiling points and the Watson characterisation factor of the whole stream: the
// volume- and weight-average boiling points from distillation curves, the mean average
// boiling point from the components' boiling temperatures.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "calculator/property_calculator.h"

namespace {

constexpr double kZeroCelsius_K = 273.15;
constexpr double kRankinePerKelvin = 1.8;

/// Mean of `count` curve points; empty when any of them is.
double meanOfPoints(const double* points, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    if (points[i] == kEmptyValue || !std::isfinite(points[i])) return kEmptyValue;
    sum += points[i];
  }
  const double mean = sum / count;
  return std::isfinite(mean) ? mean : kEmptyValue;
}

/// (T10 + 2 T50 + T90) / 4 from the TBP curve on `basis`; empty when a point is missing.
double tbpAverage(CPropertyCalculator& engine, int basis) {
  double t10 = kEmptyValue, t50 = kEmptyValue, t90 = kEmptyValue;
  if (engine.TBP_X(kPhaseFeed, 10.0, &t10, basis) == 0 ||
      engine.TBP_X(kPhaseFeed, 50.0, &t50, basis) == 0 ||
      engine.TBP_X(kPhaseFeed, 90.0, &t90, basis) == 0)
    return kEmptyValue;
  const double points[4] = {t10, t50, t50, t90};
  return meanOfPoints(points, 4);
}

/// Mean of the D86 points at 10, 30, 50, 70 and 90 % on the volume basis.
double d86Average(CPropertyCalculator& engine) {
  double d86[7];
  std::fill(std::begin(d86), std::end(d86), kEmptyValue);
  if (engine.API6TBPtoD86(kPhaseFeed, d86, 0) == 0) return kEmptyValue;
  return meanOfPoints(d86 + 1, 5);
}

}  // namespace

double CPropertyCalculator::VABP(int method) {
  switch (method) {
    case 0:
      return tbpAverage(*this, 0);
    case 1:
      return d86Average(*this);
    case 2: {
      double d1160[9];
      std::fill(std::begin(d1160), std::end(d1160), kEmptyValue);
      if (TBPtoD1160(kPhaseFeed, d1160, 0) == 0) return kEmptyValue;
      return meanOfPoints(d1160 + 2, 5);
    }
    default:
      return kEmptyValue;
  }
}

// The second choice of the weight-average setting is the D86 average, not a D2887 curve.
double CPropertyCalculator::WABP(int method) {
  switch (method) {
    case 0:
      return tbpAverage(*this, 1);
    case 1:
      return d86Average(*this);
    default:
      return kEmptyValue;
  }
}

double CPropertyCalculator::MeanAvgBoilingPt(int phase) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phaseHasNoComposition(phase) || phase != kPhaseFeed) return kEmptyValue;
  const int n = CalculationData.NumComponents;
  const auto count = static_cast<std::size_t>(n);

  const double* fetched = getComponentPropertyByTag("VolFractions", 0);
  if (fetched == nullptr) return kEmptyValue;
  const std::vector<double> volume(fetched, fetched + count);
  fetched = getComponentPropertyByTag("Boiling Temperature", 0);
  if (fetched == nullptr) return kEmptyValue;
  const std::vector<double> boiling(fetched, fetched + count);

  // Centroid temperatures place each cut where its mass boils; a cut without one stands
  // halfway between its own and the previous cut's boiling points.
  const double* centroid = getComponentPropertyByTag("Centroid Boiling Temperature", 0);
  const double* x = CalculationData.Composition[kPhaseFeed];
  double molal = 0.0;
  double cubic = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    double t = boiling[i];
    if (centroid != nullptr) {
      t = centroid[i];
      if (t == kEmptyValue) t = i == 0 ? boiling[0] : 0.5 * (boiling[i - 1] + boiling[i]);
      if (t == kEmptyValue) continue;
    }
    molal += x[i] * t;
    // A negative (empty) temperature has no real cube root here: the result goes empty.
    cubic += volume[i] * std::pow(t, 1.0 / 3.0);
  }
  const double meanAverage_K = (cubic * cubic * cubic + molal) * 0.5;
  if (!std::isfinite(meanAverage_K) || !(meanAverage_K > 0.0)) return kEmptyValue;
  return meanAverage_K - kZeroCelsius_K;
}

double CPropertyCalculator::WatsonK(int phase) {
  if (!updateCalculationData() || phase != kPhaseFeed) return kEmptyValue;
  const double meanAverage_degC = MeanAvgBoilingPt(kPhaseFeed);
  const double sg = SG(kPhaseFeed, 0);
  if (meanAverage_degC == kEmptyValue || !(sg > 1e-6)) return kEmptyValue;
  const double k = std::cbrt((meanAverage_degC + kZeroCelsius_K) * kRankinePerKelvin) / sg;
  return std::isfinite(k) ? k : kEmptyValue;
}
