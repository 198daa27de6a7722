// The published distillation interconversions behind the curve functions of quillon.h,
// exported so that callers (and the tests) can apply them to measured curves directly.
//
// Conventions shared by every function here:
// - Temperatures in and out in K. -32767 marks a point without a value; an empty input point
//   gives an empty output point, and so does every point whose conversion runs through it
//   (the interconversions accumulate cut differences outward from the 50 % point).
// - A point whose result is not a finite temperature above 0 K comes back empty.
// - The array functions return false, leaving the output untouched, when a pointer is null or
//   the 50 % anchor point is empty; otherwise they return true and write every output point.
//
// Sources (citation keys used beside the constants in the .cpp files):
// [Daubert94]  Daubert, T.E. (1994). Petroleum fraction distillation interconversions.
//              Hydrocarbon Processing 73(9):75-78; adopted as API Technical Data Book -
//              Petroleum Refining procedures 3A1.1 (D86 and TBP) and 3A3.1 (D2887 and TBP).
// [RD86]       Riazi, M.R., Daubert, T.E. (1986). Analytical correlations interconvert
//              distillation-curve types. Oil & Gas Journal 84(34):50-57; API Technical Data
//              Book procedure 3A1.1 of the 1987 edition. Constants as tabulated in Riazi, M.R.
//              (2005), Characterization and Properties of Petroleum Fractions, ASTM MNL50, ch. 3.
// [EO59]       Edmister, W.C., Okamoto, K.K. (1959). Applied hydrocarbon thermodynamics, part
//              13. Petroleum Refiner 38(9):271-288; API Technical Data Book procedure 3A2.1, in
//              the equation form of Riazi (2005), ch. 3.
// [MB57]       Maxwell, J.B., Bonnell, L.S. (1957). Derivation and precision of a new vapor
//              pressure correlation for petroleum hydrocarbons. Ind. Eng. Chem.
//              49(7):1187-1196; API Technical Data Book procedure 5A1.19.
#pragma once

#include "calclib/quillon.h"

/// @name ASTM D86 and TBP at atmospheric pressure, by cut differences [Daubert94]
/// Points at 0, 10, 30, 50, 70, 90 and 100 % distilled (liquid volume), seven of each.
/// @{

/// TBP curve in K from an ASTM D86 curve in K.
///
/// TBP(50) = 0.87180 D86(50)^1.0258, and for each cut i between neighbouring points
/// Y_i = A_i X_i^B_i with X_i the D86 and Y_i the TBP difference; TBP values accumulate
/// outward from 50 %. Evaluated in degF (differences in degF). Fitted on petroleum
/// fractions; below 0 degF, where the 50 % power law has no real value, it is continued as an
/// odd function (an extrapolation). A cut with a falling D86 difference has no TBP difference:
/// the point beyond it and every point further out come back empty.
QUILLON_API bool API3A11_D86toTBP(const double* d86_K, double* tbp_K);

/// ASTM D86 curve in K from a TBP curve in K: the inverse of API3A11_D86toTBP.
///
/// D86(50) = (TBP(50) / 0.87180)^(1/1.0258); X_i = (Y_i / A_i)^(1/B_i), accumulated outward
/// from 50 %, but X_i never above 5 Y_i: the inverted 90-100 % law (exponent 1/1.6606) would
/// otherwise stretch the vanishing differences of a narrow-boiling stream (published curves
/// stay below a ratio of about 4). Same units, range and empty-point rules as the forward
/// conversion.
QUILLON_API bool API3A11_TBPtoD86(const double* tbp_K, double* d86_K);
/// @}

/// @name ASTM D86 and TBP point by point [RD86]
/// Points at 0, 10, 30, 50, 70, 90 and 95 % distilled, seven of each; each point converts on
/// its own, so an empty point leaves its neighbours alone.
/// @{

/// TBP temperature in K from the ASTM D86 temperature in K at the same point.
///
/// TBP = a D86^b (K) with a, b per point. About 5 degC average error on smooth curves; the
/// initial and 95 % points are the least accurate, and the result need not be monotone for
/// narrow-boiling stocks (the curve functions use API3A11 for that reason).
QUILLON_API bool RiaziDaubert86_D86toTBP(const double* d86_K, double* tbp_K);

/// ASTM D86 temperature in K from the TBP temperature in K: D86 = (TBP / a)^(1/b).
QUILLON_API bool RiaziDaubert86_TBPtoD86(const double* tbp_K, double* d86_K);

/// ASTM D86 curve in K from an ASTM D2887 (simulated distillation) curve in K, point by point.
///
/// D86 = a SD^b F^c with F = 0.01411 SD(10)^0.05434 SD(50)^0.6147 (all K), at 0, 10, 30, 50,
/// 70, 90 and 100 % (the end point). Needs SD(10) and SD(50): without either, returns false.
QUILLON_API bool RiaziDaubert86_D2887toD86(const double* sd_K, double* d86_K);
/// @}

/// @name ASTM D2887 (simulated distillation, mass %) and TBP (volume %) [Daubert94]
/// Points at 5, 10, 30, 50, 70, 90, 95 and 100 % distilled, eight of each; the method treats
/// the mass and volume percentage axes as equivalent. The inverse, API3A31_TBPtoD2887 in
/// quillon.h, accumulates V_i = (W_i / C_i)^(1/D_i) outward from SD(50) = TBP(50), with V_i
/// never above 5 W_i for the reason given at API3A11_TBPtoD86 (every D_i but one exceeds 1).
/// @{

/// TBP curve in K from an ASTM D2887 curve in K.
///
/// TBP(50) = SD(50); W_i = C_i V_i^D_i with V_i the SD and W_i the TBP difference across cut
/// i, in degF, accumulated outward from 50 %. Empty-point rules as for API3A11_D86toTBP.
QUILLON_API bool API3A31_D2887toTBP(const double* sd_K, double* tbp_K);
/// @}

/// @name ASTM D1160 and TBP, both at 10 mmHg [EO59]
/// Points at 0, 10, 30, 50, 70, 90 and 100 % distilled, seven of each.
/// @{

/// TBP curve at 10 mmHg in K from the ASTM D1160 curve at 10 mmHg in K.
///
/// At 50 % and above the two curves coincide. Below, the TBP differences (K) follow from the
/// D1160 differences dT (K): 0.3 + 1.2775 dT - 5.539e-3 dT^2 + 2.7486e-5 dT^3 for the 30-50 %
/// and 10-30 % cuts, 2.2566 dT - 266.2e-4 dT^2 + 1.4093e-4 dT^3 for the 0-10 % cut, accumulated
/// downward from the TBP 50 % point. The data behind the curves span cuts up to about 150 K.
QUILLON_API bool API3A21_D1160toTBP_10mmHg(const double* d1160_K, double* tbp_K);

/// ASTM D1160 curve at 10 mmHg in K from the TBP curve at 10 mmHg in K.
///
/// Inverts each cut polynomial (both increase monotonically) by safeguarded Newton iteration.
/// A TBP difference below the 0.3 K offset of the upper cuts gives a zero D1160 difference.
QUILLON_API bool API3A21_TBPtoD1160_10mmHg(const double* tbp_K, double* d1160_K);
/// @}

/// @name Boiling points at other pressures [MB57]
/// @{

/// Normal boiling point in K (760 mmHg) from the boiling point in K at pressure_mmHg.
///
/// T'b = 748.1 A T / (1 + T (0.3861 A - 0.00051606)), with A from log10 P in three pressure
/// ranges (below 2, 2 to 760, above 760 mmHg); then the Watson K correction
/// Tb = T'b - 1.3889 F (Kw - 12) log10(P / 760), F = 0 below 367 K, 1 above 478 K and
/// -3.2985 + 0.009 Tb between, evaluated at Tb. A Watson K that is empty or not positive
/// counts as 12 (no correction), which is also the atmospheric equivalent temperature of
/// ASTM D1160. Empty (-32767) when T or P is not a positive finite number.
QUILLON_API double API5A119_NormalBoilingPoint(double boiling_K, double pressure_mmHg,
                                               double watsonK);

/// Boiling point in K at pressure_mmHg from the normal boiling point in K: the exact inverse
/// of API5A119_NormalBoilingPoint. Empty (-32767) on invalid input or where the relation has
/// no positive solution.
QUILLON_API double API5A119_BoilingPointAtPressure(double normalBoiling_K, double pressure_mmHg,
                                                   double watsonK);
/// @}
