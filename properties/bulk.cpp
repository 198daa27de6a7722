// Gravity, density and molecular weight of a stream or phase.
#include <cmath>

#include "calculator/property_calculator.h"

double CPropertyCalculator::MolecularWeight(int phase) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phaseHasNoComposition(phase) || MolecularWeights == nullptr) return kEmptyValue;
  // Every component enters the sum; the presence flags are not consulted.
  const double* x = CalculationData.Composition[phase];
  double sum = 0.0;
  for (int i = 0; i < CalculationData.NumComponents; ++i) sum += x[i] * MolecularWeights[i];
  return std::isfinite(sum) ? sum : kEmptyValue;
}

double CPropertyCalculator::SG(int phase, int basis) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phaseHasNoComposition(phase) || phase != kPhaseFeed) return kEmptyValue;

  const int water = WaterComponent();
  const double* rho = getComponentPropertyByTag("Standard Liquid Density", 0);
  const double* x = CalculationData.Composition[kPhaseFeed];
  if (rho == nullptr || MolecularWeights == nullptr || x == nullptr) return kEmptyValue;

  // One component without a liquid density leaves the stream's volume unknown, even when
  // it is the water a dry basis would leave out.
  double mass = 0.0;
  double volume = 0.0;
  for (int i = 0; i < CalculationData.NumComponents; ++i) {
    if (x[i] == kEmptyValue || MolecularWeights[i] == kEmptyValue || rho[i] == kEmptyValue ||
        rho[i] == 0.0)
      return kEmptyValue;
    if (basis == 1 && i == water) continue;
    const double m = x[i] * MolecularWeights[i];
    mass += m;
    volume += m / rho[i];
  }
  if (volume == 0.0) return kEmptyValue;
  const double sg = mass / volume / kWaterDensity_kg_m3;
  if (!std::isfinite(sg) || sg < 1e-6) return kEmptyValue;
  return sg;
}

double CPropertyCalculator::API(int phase, int basis) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phase != kPhaseFeed) return kEmptyValue;
  const double sg = SG(phase, basis);
  if (!(sg > 1e-6)) return kEmptyValue;
  return 141.5 / sg - 131.5;
}

// The host reports each phase's molar density (kmol/m3) in SlotData4; a phase without
// composition or without a positive value has none.
double CPropertyCalculator::Density(int phase) {
  if (!updateCalculationData()) return kEmptyValue;
  if (phaseHasNoComposition(phase)) return kEmptyValue;
  if (phase != kPhaseFeed && CalculationData.PhasePresent[phase] != 1) return kEmptyValue;
  const double molar = CalculationData.SlotData4[phase];
  if (!std::isfinite(molar) || !(molar > 0.0)) return kEmptyValue;
  return molar;
}

double CPropertyCalculator::MassDensity(int phase) {
  if (!updateCalculationData()) return kEmptyValue;
  // Both reads use the data just loaded; the caller's own lock state is restored after.
  const int lockBefore = DataLock;
  DataLock = 1;
  const double molar = Density(phase);
  const double weight = MolecularWeight(phase);
  DataLock = lockBefore;
  if (molar == kEmptyValue || weight == kEmptyValue) return kEmptyValue;
  const double mass = molar * weight;
  return std::isfinite(mass) ? mass : kEmptyValue;
}
