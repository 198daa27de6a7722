// Percentage evaporated at a temperature: the inverse of the curve point methods, found by
// bracketing the temperature between samples of the curve and refining by false position.
#include <cmath>

#include "calculator/property_calculator.h"

namespace {

constexpr double kSamplePercents[9] = {0.001, 5.0, 10.0, 30.0, 50.0, 70.0, 90.0, 95.0, 99.999};
constexpr int kMaxIterations = 200;
constexpr double kPercentTolerance = 0.001;
constexpr double kTemperatureTolerance_degC = 0.0001;

/// A curve temperature counts only above absolute zero (the empty value never does).
bool isCurveTemperature(double temperature_degC) { return temperature_degC > -273.15; }

/// Sets the engine's data lock for a scope and restores what the caller had.
class DataLockScope {
 public:
  explicit DataLockScope(CPropertyCalculator& engine)
      : m_engine(engine), m_before(engine.getDataLock()) {
    m_engine.setDataLock(1);
  }
  ~DataLockScope() { m_engine.setDataLock(m_before); }
  DataLockScope(const DataLockScope&) = delete;
  DataLockScope& operator=(const DataLockScope&) = delete;

 private:
  CPropertyCalculator& m_engine;
  int m_before;
};

}  // namespace

int CPropertyCalculator::EVAPX(int phase, double temperature_degC, double* out, int basis,
                               int type) {
  if (!updateCalculationData()) return 0;
  if (phaseHasNoComposition(phase) || phase != kPhaseFeed) return 0;
  *out = kEmptyValue;
  // No temperature, no percentage: a NaN target would otherwise lie above the whole curve.
  if (std::isnan(temperature_degC)) return 1;

  // Every evaluation reads the stream just loaded.
  const DataLockScope lock(*this);
  auto evaluate = [&](double percent, double* temperature) {
    switch (type) {
      case 0: D86_X(kPhaseFeed, percent, temperature, basis); break;
      case 1: TBP_X(kPhaseFeed, percent, temperature, basis); break;
      case 2: D2887_X(kPhaseFeed, percent, temperature); break;
      case 3: D1160_X(kPhaseFeed, percent, temperature, basis); break;
      default: break;  // an unknown curve has no points
    }
  };

  double samples[9];
  for (int i = 0; i < 9; ++i) {
    samples[i] = kEmptyValue;
    evaluate(kSamplePercents[i], &samples[i]);
  }

  // The closest samples on either side; one equal to the target joins neither.
  const double target = temperature_degC;
  bool haveLower = false, haveUpper = false;
  double lowT = kEmptyValue, lowP = 0.0, highT = kEmptyValue, highP = 100.0;
  for (int i = 0; i < 9; ++i) {
    if (isCurveTemperature(samples[i]) && samples[i] < target) {
      haveLower = true;
      lowT = samples[i];
      lowP = kSamplePercents[i];
    }
  }
  for (int i = 8; i >= 0; --i) {
    if (isCurveTemperature(samples[i]) && samples[i] > target) {
      haveUpper = true;
      highT = samples[i];
      highP = kSamplePercents[i];
    }
  }
  if (!haveUpper && isCurveTemperature(samples[8])) {
    *out = 100.0;
    return 1;
  }
  if (!haveLower) {
    if (isCurveTemperature(samples[0])) *out = 0.0;
    return 1;
  }
  if (!haveUpper) return 1;

  double trial_degC = kEmptyValue;
  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    const double percent = lowP + (highP - lowP) * (target - lowT) / (highT - lowT);
    evaluate(percent, &trial_degC);
    if (trial_degC == kEmptyValue) return 0;
    double step = 0.0;
    if (trial_degC < target) {
      step = std::fabs(lowP - percent);
      lowT = trial_degC;
      lowP = percent;
    } else {
      step = std::fabs(highP - percent);
      highT = trial_degC;
      highP = percent;
    }
    if (step < kPercentTolerance || std::fabs(trial_degC - target) <= kTemperatureTolerance_degC) {
      *out = percent;
      return 1;
    }
  }
  return 1;
}
