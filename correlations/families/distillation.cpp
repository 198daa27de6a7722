// Distillation-point correlations: one point of a distillation curve of the whole stream,
// or the percentage evaporated at a temperature, written to the FEED index only.
#include <algorithm>
#include <iterator>

#include "correlations/correlation_run.h"
#include "correlations/families.h"

namespace families {
namespace {

/// Entry of a nine-point curve (NBPtoTBP, TBPtoD1160) holding `percent`.
consteval int ninePointEntry(int percent) {
  switch (percent) {
    case 0: return 0;
    case 5: return 1;
    case 10: return 2;
    case 30: return 3;
    case 50: return 4;
    case 70: return 5;
    case 90: return 6;
    case 95: return 7;
    case 100: return 8;
    default: throw "no such point on the nine-point curve";
  }
}

/// Entry of the seven-point D86 curve of API6TBPtoD86 holding `percent` (10 to 90).
consteval int d86Entry(int percent) {
  switch (percent) {
    case 10: return 1;
    case 30: return 2;
    case 50: return 3;
    case 70: return 4;
    case 90: return 5;
    default: throw "no such point on the seven-point D86 curve";
  }
}

// Option positions, in creation order of the classes' variable sets.
constexpr int kBasisOfBasisOnly = 0;  // CompositionBasis of the fixed-point classes
constexpr int kPercentOption = 0;     // CompPercent, MassPercent, DistT
constexpr int kBasisAfterPercent = 1;
constexpr int kCurveTypeOption = 2;   // EVAPDistType

}  // namespace

double curveTemperatureOrEmpty(double value_degC) {
  return value_degC < -273.15 ? kEmptyValue : value_degC;
}

template <int Percent>
HRESULT nbpToTbp(const CorrelationClass&, CorrelationRun& run) {
  int basis = 0;
  if (!run.readEnum(kBasisOfBasisOnly, basis)) return E_FAIL;
  double tbp[9];
  std::fill(std::begin(tbp), std::end(tbp), kEmptyValue);
  run.engine().NBPtoTBP(kPhaseFeed, tbp, basis);
  run.writeFeedOnly(curveTemperatureOrEmpty(tbp[ninePointEntry(Percent)]));
  return S_OK;
}

template <int Percent>
HRESULT tbpToD86(const CorrelationClass&, CorrelationRun& run) {
  int basis = 0;
  if (!run.readEnum(kBasisOfBasisOnly, basis)) return E_FAIL;
  CPropertyCalculator& engine = run.engine();
  double value = kEmptyValue;
  if constexpr (Percent == 0) {
    engine.D86_IBP(kPhaseFeed, &value, basis);
  } else if constexpr (Percent == 100) {
    engine.D86_FBP(kPhaseFeed, &value, basis);
  } else if constexpr (Percent == 5 || Percent == 95) {
    double border[2] = {kEmptyValue, kEmptyValue};
    engine.D86_BorderPoints(kPhaseFeed, border, basis);
    value = border[Percent == 5 ? 0 : 1];
  } else {
    double d86[7];
    std::fill(std::begin(d86), std::end(d86), kEmptyValue);
    engine.API6TBPtoD86(kPhaseFeed, d86, basis);
    value = d86[d86Entry(Percent)];
  }
  run.writeFeedOnly(curveTemperatureOrEmpty(value));
  return S_OK;
}

template <int Percent>
HRESULT tbpToD1160(const CorrelationClass&, CorrelationRun& run) {
  int basis = 0;
  if (!run.readEnum(kBasisOfBasisOnly, basis)) return E_FAIL;
  double d1160[9];
  std::fill(std::begin(d1160), std::end(d1160), kEmptyValue);
  run.engine().TBPtoD1160(kPhaseFeed, d1160, basis);
  run.writeFeedOnly(curveTemperatureOrEmpty(d1160[ninePointEntry(Percent)]));
  return S_OK;
}

template <int Percent>
HRESULT tbpToD2887(const CorrelationClass&, CorrelationRun& run) {
  double value = kEmptyValue;
  run.engine().D2887_X(kPhaseFeed, Percent, &value);
  run.writeFeedOnly(curveTemperatureOrEmpty(value));
  return S_OK;
}

// The explicit instantiations are the classes of the catalogue.
template HRESULT nbpToTbp<5>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<10>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<30>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<50>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<70>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<90>(const CorrelationClass&, CorrelationRun&);
template HRESULT nbpToTbp<95>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<0>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<5>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<10>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<30>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<50>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<70>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<90>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<95>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD86<100>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<0>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<5>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<10>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<30>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<50>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<70>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<90>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<95>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD1160<100>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<5>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<10>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<30>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<50>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<70>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<90>(const CorrelationClass&, CorrelationRun&);
template HRESULT tbpToD2887<95>(const CorrelationClass&, CorrelationRun&);

// NBPtoTBP_0 and NBPtoTBP_100 differ only in the default of their percentage.
HRESULT tbpAtPercent(const CorrelationClass&, CorrelationRun& run) {
  double percent = kEmptyValue;
  int basis = 0;
  if (!run.readNumeric(kPercentOption, percent) || !run.readEnum(kBasisAfterPercent, basis))
    return E_FAIL;
  double value = kEmptyValue;
  run.engine().TBP_X(kPhaseFeed, percent, &value, basis);
  run.writeFeedOnly(curveTemperatureOrEmpty(value));
  return S_OK;
}

// TBPtoD2887_IBP and TBPtoD2887_100 likewise.
HRESULT d2887AtPercent(const CorrelationClass&, CorrelationRun& run) {
  double percent = kEmptyValue;
  if (!run.readNumeric(kPercentOption, percent)) return E_FAIL;
  double value = kEmptyValue;
  run.engine().D2887_X(kPhaseFeed, percent, &value);
  run.writeFeedOnly(curveTemperatureOrEmpty(value));
  return S_OK;
}

HRESULT distillationAtPercent(const CorrelationClass&, CorrelationRun& run) {
  double percent = kEmptyValue;
  if (!run.readNumeric(kPercentOption, percent)) return E_FAIL;
  // An impossible percentage is shown to the user as not entered; the point methods answer
  // it with the empty value.
  if (percent < 0.0 || percent > 100.0) run.setNumeric(kPercentOption, kEmptyValue);
  int basis = 0, curve = 0;
  if (!run.readEnum(kBasisAfterPercent, basis) || !run.readEnum(kCurveTypeOption, curve))
    return E_FAIL;
  CPropertyCalculator& engine = run.engine();
  double value = kEmptyValue;
  switch (curve) {
    case 0: engine.D86_X(kPhaseFeed, percent, &value, basis); break;
    case 1: engine.TBP_X(kPhaseFeed, percent, &value, basis); break;
    case 2: engine.D2887_X(kPhaseFeed, percent, &value); break;
    case 3: engine.D1160_X(kPhaseFeed, percent, &value, basis); break;
    default: break;  // no such curve: nothing to read
  }
  run.writeFeedOnly(curveTemperatureOrEmpty(value));
  return S_OK;
}

HRESULT evaporatedAtTemperature(const CorrelationClass&, CorrelationRun& run) {
  double temperature_degC = kEmptyValue;
  int basis = 0, curve = 0;
  if (!run.readNumeric(kPercentOption, temperature_degC) ||
      !run.readEnum(kBasisAfterPercent, basis) || !run.readEnum(kCurveTypeOption, curve))
    return E_FAIL;
  // An unset temperature (-32767) is below any a stream could have.
  double percent = kEmptyValue;
  if (temperature_degC > -270.0 &&
      run.engine().EVAPX(kPhaseFeed, temperature_degC, &percent, basis, curve) == 0)
    percent = kEmptyValue;
  run.writeFeedOnly(percent);
  return S_OK;
}

HRESULT d86Table(const CorrelationClass&, CorrelationRun& run) {
  INumericVectorVariable* xValues = nullptr;
  INumericVectorVariable* yValues = nullptr;
  if (!run.resultVector("Table_XValues", xValues)) return E_FAIL;
  if (!run.resultVector("Table_YValues", yValues)) {
    if (xValues != nullptr) xValues->Release();
    return E_FAIL;
  }
  int option = 0;  // TBPtoD86Option: read, but the table is always the plain conversion
  const bool readable = run.readEnum(0, option);
  double d86[7];
  std::fill(std::begin(d86), std::end(d86), kEmptyValue);
  if (readable) {
    CPropertyCalculator& engine = run.engine();
    engine.API6TBPtoD86(kPhaseFeed, d86, 0);
    for (double& value : d86) value = curveTemperatureOrEmpty(value);
    run.writeFeedOnly(d86[0]);
    if (xValues != nullptr && yValues != nullptr) {
      static constexpr double kPercents[7] = {0.0, 10.0, 30.0, 50.0, 70.0, 90.0, 100.0};
      engine.setDataLock(1);
      for (int i = 0; i < 7; ++i) {
        yValues->SetValue(i, finiteOrEmpty(d86[i]));
        xValues->SetValue(i, kPercents[i]);
      }
      engine.setDataLock(0);
    }
  }
  if (xValues != nullptr) xValues->Release();
  if (yValues != nullptr) yValues->Release();
  return readable ? S_OK : E_FAIL;
}

}  // namespace families
