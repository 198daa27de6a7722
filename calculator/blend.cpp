// Composition blending by tag: a stream property as the fraction-weighted sum of a
// per-component value, provided enough of the stream carries a value.
#include <cmath>
#include <vector>

#include "calculator/property_calculator.h"

double CPropertyCalculator::MassBlend(int phase, const std::string& tag,
                                      double minDefinedFraction) {
  return blendByTag(phase, tag, minDefinedFraction, "MassFractions");
}

double CPropertyCalculator::VolumeBlend(int phase, const std::string& tag,
                                        double minDefinedFraction) {
  return blendByTag(phase, tag, minDefinedFraction, "VolFractions");
}

// The blend is deliberately not divided by the defined fraction: a component without a
// value counts as contributing nothing, and the threshold decides whether that is close
// enough to the whole stream.
double CPropertyCalculator::blendByTag(int phase, const std::string& tag,
                                       double minDefinedFraction, const char* fractionTag) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phaseHasNoComposition(phase) || phase != kPhaseFeed) return kEmptyValue;

  const int n = CalculationData.NumComponents;
  std::vector<double> fractions(static_cast<std::size_t>(n), kEmptyValue);
  const double* fetched = getComponentPropertyByTag(fractionTag, 0);
  if (fetched == nullptr) return kEmptyValue;
  fractions.assign(fetched, fetched + n);  // the next fetch reuses the buffer

  const double* values = getComponentPropertyByTag(tag, 0);
  if (values == nullptr) return kEmptyValue;

  double defined = 0.0;
  double blend = 0.0;
  for (int i = 0; i < n; ++i) {
    if (values[i] == kEmptyValue) continue;
    defined += fractions[i];
    blend += fractions[i] * values[i];
  }
  if (minDefinedFraction > defined) return kEmptyValue;
  return std::isfinite(blend) ? blend : kEmptyValue;
}
