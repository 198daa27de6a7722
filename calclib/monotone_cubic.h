// Monotone piecewise cubic Hermite interpolation (PCHIP) over a run of knots, the
// interpolant of every distillation curve in the library. Internal to the library.
//
// [FC80] Fritsch, F.N., Carlson, R.E. (1980). Monotone piecewise cubic interpolation.
//        SIAM J. Numer. Anal. 17(2):238-246.
// [FB84] Fritsch, F.N., Butland, J. (1984). A method for constructing local monotone
//        piecewise cubic interpolants. SIAM J. Sci. Stat. Comput. 5(2):300-304.
#pragma once

#include <span>

namespace quillon {

/// One interpolation knot.
struct Knot {
  double x;
  double y;
};

/// PCHIP value at x through knots with strictly increasing x; x outside clamps to the ends.
///
/// Interior slopes are the weighted harmonic means of [FB84] (zero where the neighbouring
/// secants differ in sign or one is flat), end slopes the three-point formula with the
/// shape-preserving limits of [FC80]. Slopes are computed locally, so a curve of many knots
/// needs no slope array. The value is kept within the bracketing knots' values, which makes
/// a flat stretch exactly flat despite rounding. One knot gives a constant.
double pchipAt(std::span<const Knot> knots, double x);

/// Straight-line value at x through knots with non-decreasing x; x outside clamps to the ends.
double linearAt(std::span<const Knot> knots, double x);

}  // namespace quillon
