// Single-property correlations: gravity, density, molecular weight and boiling points.
#include "correlations/correlation_run.h"
#include "correlations/families.h"

namespace families {

HRESULT apiGravity(const CorrelationClass&, CorrelationRun& run) {
  int basis = 0;  // WetBasisOption: 0 "Wet", 1 "Dry"
  if (!run.readEnum(0, basis)) return E_FAIL;
  run.writeAllPhases([&](int phase) { return run.engine().API(phase, basis); });
  return S_OK;
}

HRESULT specificGravity(const CorrelationClass&, CorrelationRun& run) {
  run.writeAllPhases([&](int phase) { return run.engine().SG(phase, 0); });
  return S_OK;
}

// The stream's standard liquid density, kg/m3: SG relative to water at 15.6 degC.
HRESULT density(const CorrelationClass&, CorrelationRun& run) {
  const double sg = run.engine().SG(kPhaseFeed, 0);
  run.writeFeedOnly(sg == kEmptyValue ? kEmptyValue
                                      : sg * CPropertyCalculator::kWaterDensity_kg_m3);
  return S_OK;
}

HRESULT massDensity(const CorrelationClass&, CorrelationRun& run) {
  run.writeAllPhases([&](int phase) { return run.engine().MassDensity(phase); });
  return S_OK;
}

HRESULT molecularWeight(const CorrelationClass&, CorrelationRun& run) {
  run.writeAllPhases([&](int phase) { return run.engine().MolecularWeight(phase); });
  return S_OK;
}

HRESULT meanAvgBoilingPt(const CorrelationClass&, CorrelationRun& run) {
  run.writeAllPhases([&](int phase) { return run.engine().MeanAvgBoilingPt(phase); });
  return S_OK;
}

HRESULT watsonK(const CorrelationClass&, CorrelationRun& run) {
  run.writeAllPhases([&](int phase) { return run.engine().WatsonK(phase); });
  return S_OK;
}

HRESULT volumeAvgBoilingPt(const CorrelationClass&, CorrelationRun& run) {
  int method = 0;  // VABPMethod: 0 "TBP", 1 "D86", 2 "D1160"
  if (!run.readEnum(0, method)) return E_FAIL;
  run.writeFeedOnly(run.engine().VABP(method));
  return S_OK;
}

HRESULT weightAvgBoilingPt(const CorrelationClass&, CorrelationRun& run) {
  int method = 0;  // WABPMethod: 0 "TBP", 1 the D86 average
  if (!run.readEnum(0, method)) return E_FAIL;
  run.writeFeedOnly(run.engine().WABP(method));
  return S_OK;
}

}  // namespace families
