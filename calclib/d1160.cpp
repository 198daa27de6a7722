// ASTM D1160 curves: the D1160 and TBP interconversion at 10 mmHg of Edmister and Okamoto
// (1959), the boiling point pressure conversion of Maxwell and Bonnell (1957), and the
// stream's D1160 curve (Blend_D1160). Declarations and equations in
// distillation_conversions.h and quillon.h.
//
// [EO59] Edmister, W.C., Okamoto, K.K. (1959). Petroleum Refiner 38(9):271-288; API Technical
//        Data Book procedure 3A2.1, in the equation form of Riazi, M.R. (2005), ASTM MNL50,
//        ch. 3. The 0-10 % coefficient -266.2e-4 is as printed there; with it the polynomial
//        still rises monotonically, as the chart it replaces does.
// [MB57] Maxwell, J.B., Bonnell, L.S. (1957). Ind. Eng. Chem. 49(7):1187-1196; API Technical
//        Data Book procedure 5A1.19.
#include <algorithm>
#include <array>
#include <cmath>

#include "calclib/cut_differences.h"
#include "calclib/distillation_conversions.h"
#include "calclib/quillon.h"

namespace quillon {
namespace {

// Points of the D1160 and TBP curves: 0, 10, 30, 50, 70, 90, 100 % distilled.
constexpr std::array<double, 7> kD1160Fractions = {0.0, 0.10, 0.30, 0.50, 0.70, 0.90, 1.0};
constexpr std::size_t kD1160Anchor = 3;
constexpr double kD1160Pressure_mmHg = 10.0;

// [EO59]: TBP difference (K) from the D1160 difference dT (K), as c0 + c1 dT + c2 dT^2 + c3 dT^3.
struct Cubic {
  double c0, c1, c2, c3;
  double operator()(double x) const { return c0 + x * (c1 + x * (c2 + x * c3)); }
  double slope(double x) const { return c1 + x * (2.0 * c2 + x * 3.0 * c3); }
};
constexpr Cubic kLowestCut = {0.0, 2.2566, -266.2e-4, 1.4093e-4};   // 0-10 %
constexpr Cubic kMiddleCuts = {0.3, 1.2775, -5.539e-3, 2.7486e-5};  // 10-30 %, 30-50 %

// Both cubics have a positive slope everywhere (their slope quadratics have no real root),
// so each difference has one preimage. The 0.3 K offset leaves TBP differences below it
// without a non-negative preimage: they map to a zero D1160 difference.
double inverseCubic(const Cubic& cubic, double y) {
  if (y <= cubic.c0) return 0.0;
  double low = 0.0;
  double high = std::max(1.0, y);
  while (cubic(high) < y) high *= 2.0;
  double x = 0.5 * (low + high);
  for (int iteration = 0; iteration < 100; ++iteration) {
    const double value = cubic(x) - y;
    (value > 0.0 ? high : low) = x;
    double next = x - value / cubic.slope(x);
    if (!(next > low && next < high)) next = 0.5 * (low + high);  // Newton left the bracket
    if (std::fabs(next - x) <= 1e-12 * std::max(1.0, x)) return next;
    x = next;
  }
  return x;
}

double tbpCutFromD1160(std::size_t cut, double difference_K) {
  if (cut >= kD1160Anchor) return difference_K;
  return (cut == 0 ? kLowestCut : kMiddleCuts)(difference_K);
}

double d1160CutFromTbp(std::size_t cut, double difference_K) {
  if (cut >= kD1160Anchor) return difference_K;
  return inverseCubic(cut == 0 ? kLowestCut : kMiddleCuts, difference_K);
}

// [MB57]: A(P) in the three pressure ranges.
double vapourPressureA(double pressure_mmHg) {
  const double logP = std::log10(pressure_mmHg);
  if (pressure_mmHg < 2.0) return (6.761560 - 0.987672 * logP) / (3000.538 - 43.00 * logP);
  if (pressure_mmHg <= 760.0) return (5.994296 - 0.972546 * logP) / (2663.129 - 95.76 * logP);
  return (6.412631 - 0.989679 * logP) / (2770.085 - 36.00 * logP);
}

// [MB57]: the correction factor F at the normal boiling point, made continuous at the joints.
double correctionFactor(double normalBoiling_K) {
  return std::clamp(-3.2985 + 0.009 * normalBoiling_K, 0.0, 1.0);
}

// [MB57]: Tb - T'b = -1.3889 F (Kw - 12) log10(P / 760), K.
double watsonCorrection(double normalBoiling_K, double pressure_mmHg, double watsonK) {
  if (!(watsonK > 0.0) || !std::isfinite(watsonK)) return 0.0;
  return -1.3889 * correctionFactor(normalBoiling_K) * (watsonK - 12.0) *
         std::log10(pressure_mmHg / 760.0);
}

bool isUsablePressure(double pressure_mmHg) {
  return pressure_mmHg > 0.0 && std::isfinite(pressure_mmHg);
}

double normalBoilingPoint(double boiling_K, double pressure_mmHg, double watsonK) {
  const double a = vapourPressureA(pressure_mmHg);
  const double uncorrected = 748.1 * a * boiling_K / (1.0 + boiling_K * (0.3861 * a - 0.00051606));
  // F depends on the corrected value; the fixed point contracts (|dF/dTb| <= 0.009).
  double corrected = uncorrected;
  for (int iteration = 0; iteration < 50; ++iteration) {
    const double next = uncorrected + watsonCorrection(corrected, pressure_mmHg, watsonK);
    if (std::fabs(next - corrected) <= 1e-10) return next;
    corrected = next;
  }
  return corrected;
}

double boilingPointAtPressure(double normalBoiling_K, double pressure_mmHg, double watsonK) {
  const double a = vapourPressureA(pressure_mmHg);
  const double uncorrected =
      normalBoiling_K - watsonCorrection(normalBoiling_K, pressure_mmHg, watsonK);
  const double denominator = 748.1 * a - uncorrected * (0.3861 * a - 0.00051606);
  if (!(denominator > 0.0)) return kEmpty;
  return uncorrected / denominator;
}

}  // namespace
}  // namespace quillon

using namespace quillon;

QUILLON_API bool API3A21_D1160toTBP_10mmHg(const double* d1160_K, double* tbp_K) {
  return convertOutward<7>(d1160_K, tbp_K, kD1160Anchor, identity, tbpCutFromD1160);
}

QUILLON_API bool API3A21_TBPtoD1160_10mmHg(const double* tbp_K, double* d1160_K) {
  return convertOutward<7>(tbp_K, d1160_K, kD1160Anchor, identity, d1160CutFromTbp);
}

QUILLON_API double API5A119_NormalBoilingPoint(double boiling_K, double pressure_mmHg,
                                               double watsonK) {
  if (!(boiling_K > 0.0) || !std::isfinite(boiling_K) || !isUsablePressure(pressure_mmHg)) {
    return kEmpty;
  }
  return emptyUnlessPhysical(normalBoilingPoint(boiling_K, pressure_mmHg, watsonK));
}

QUILLON_API double API5A119_BoilingPointAtPressure(double normalBoiling_K, double pressure_mmHg,
                                                   double watsonK) {
  if (!(normalBoiling_K > 0.0) || !std::isfinite(normalBoiling_K) ||
      !isUsablePressure(pressure_mmHg)) {
    return kEmpty;
  }
  return emptyUnlessPhysical(boilingPointAtPressure(normalBoiling_K, pressure_mmHg, watsonK));
}

// The stream's TBP curve at the seven D1160 points is taken to 10 mmHg [MB57], converted to
// D1160 at 10 mmHg [EO59] and reported as atmospheric equivalent temperatures, the way ASTM
// D1160 reports: [MB57] without the Watson K correction (Watson K 12 is assumed throughout).
// From 50 % up the two curves coincide at 10 mmHg, so there the D1160 curve is the TBP curve
// itself, read at the requested fraction rather than between the seven points.
QUILLON_API bool Blend_D1160(const double* fractions, const double* boiling_K, int n,
                             double* temperatures_K, const double* cumulativeFractions, int k,
                             int option) {
  if (temperatures_K == nullptr || cumulativeFractions == nullptr || k <= 0) return false;
  return guardedCurve([&] {
    TbpCurve curve;
    if (!curve.build(fractions, boiling_K, n, option != 0)) return false;
    std::array<double, 7> tbp10{};
    for (std::size_t i = 0; i < tbp10.size(); ++i) {
      tbp10[i] = boilingPointAtPressure(curve.at(kD1160Fractions[i]), kD1160Pressure_mmHg, 12.0);
      if (tbp10[i] == kEmpty) return false;
    }
    const std::array<double, 7> d1160at10 =
        convertCurve(tbp10, kD1160Anchor, identity, d1160CutFromTbp);
    // Taken back to atmospheric pressure as differences from the 50 % point, which is the TBP
    // value itself: the pressure round trip is exact only to rounding, and a flat curve must
    // stay exactly flat.
    std::array<double, 7> d1160{};
    const double anchorAet_K =
        normalBoilingPoint(d1160at10[kD1160Anchor], kD1160Pressure_mmHg, 12.0);
    for (std::size_t i = 0; i < d1160.size(); ++i) {
      d1160[i] = i >= kD1160Anchor
                     ? curve.at(kD1160Fractions[i])
                     : curve.at(kD1160Fractions[kD1160Anchor]) - anchorAet_K +
                           normalBoilingPoint(d1160at10[i], kD1160Pressure_mmHg, 12.0);
    }
    keepPhysical(d1160, kD1160Anchor, 0.5 * curve.at(0.0), HUGE_VAL);
    readCurve(kD1160Fractions, d1160, cumulativeFractions, k, temperatures_K);
    for (int i = 0; i < k; ++i) {
      const double frac = cumulativeFractions[i];
      if (isUsableFraction(frac) && frac >= kD1160Fractions[kD1160Anchor]) {
        temperatures_K[i] = emptyUnlessPhysical(curve.at(frac));
      }
    }
    return true;
  });
}
