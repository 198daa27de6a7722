// QuillonPropCalculator: the sibling calculation library of plain exported functions
// (curve blending, index blending, published procedures) that CPropertyCalculator calls.
//
// Arrays pass as a pointer with a count. Temperatures pass and return in K unless stated;
// -32767 in an output is passed through as empty. Fractions are 0..1 here (the engine's
// interface uses percentages). Functions are declared here as the engine comes to need
// them; each is defined beside the published procedure it implements.
#pragma once

#if defined(_WIN32)
#if defined(QUILLON_EXPORTS)
#define QUILLON_API extern "C" __declspec(dllexport)
#else
#define QUILLON_API extern "C" __declspec(dllimport)
#endif
#else
#define QUILLON_API extern "C" __attribute__((visibility("default")))
#endif

// Index pairs: the caller sums fraction x forward index over components with a usable value
// and converts the sum back with the inverse (K out).
QUILLON_API double CloudPointIndex1(double cloudPoint_K);
QUILLON_API double CloudPointFromIndex1Mix(double index);
QUILLON_API double CloudPointIndex2(double cloudPoint_K);
QUILLON_API double CloudPointFromIndex2Mix(double index);
QUILLON_API double PourPointIndex1(double pourPoint_K);
QUILLON_API double PourPointFromIndex1Mix(double index);
QUILLON_API double FreezePointIndex1(double freezePoint_K);
QUILLON_API double FreezePointFromIndex1Mix(double index);
QUILLON_API double AnilinePointIndex1(double anilinePoint_K);
QUILLON_API double AnilinePointFromIndex1Mix(double index);
QUILLON_API double FlashPointIndex1(double flashPoint_K);
QUILLON_API double FlashPointFromIndex1Mix(double index);
QUILLON_API double FlashPointIndexWickey(double flashPoint_K);
QUILLON_API double FlashPointFromIndexWickeyMix(double index);
QUILLON_API double RVPIndex1(double rvp_kPa);
QUILLON_API double RVPFromIndex1Mix(double index);

QUILLON_API double PourPointMix2(const double* fractions, const double* values, int n);
QUILLON_API double Blend_FreezePoint(const double* fractions, const double* values, int n);
QUILLON_API double Blend_SmokePointMix1(const double* fractions, const double* values, int n);
/// Mean average boiling point in degC, specific gravity; cloud point in/out in degC.
QUILLON_API void Blend_EstimateCloudPt(double meanAvgBoilingPt_degC, double specificGravity,
                                       double* cloudPoint_degC);
QUILLON_API double Blend_CetaneIndexD976(double apiGravity, double t50);
QUILLON_API double Blend_CetaneIndexD4737(double specificGravity, double t10, double t50,
                                          double t90);
/// 1 when a root was found.
QUILLON_API int SolveCubicEq(double* root, const double* coefficients3);
QUILLON_API void Healy_RONMON(const double* volFractions, int n, const double* ron,
                              const double* mon, const double* olefins, const double* aromatics,
                              double* researchOut, double* motorOut);
QUILLON_API bool Blend_spline(int nPoints, const double* x, const double* y, int nQuery,
                              const double* queryX, double* queryY);
QUILLON_API bool Blend_TBP(const double* fractions, const double* boiling_K, int n,
                           double* temperatures_K, const double* cumulativeFractions, int k,
                           int option, double reserved1, double reserved2);
QUILLON_API bool Blend_D86Option(const double* fractions, const double* boiling_K, int n,
                                 double* temperatures_K, const double* cumulativeFractions, int k,
                                 int option);
QUILLON_API bool Blend_D1160(const double* fractions, const double* boiling_K, int n,
                             double* temperatures_K, const double* cumulativeFractions, int k,
                             int option);
QUILLON_API bool Blend_ModifiedD2887(const double* fractions, const double* boiling_K, int n,
                                     double* temperatures_K, const double* cumulativeFractions,
                                     int k, const double* molecularWeights,
                                     const double* liquidDensities_kg_m3, int reserved0,
                                     int reserved1, int option);
QUILLON_API bool Blend_GetTBPCutsFromNBP(double* temperatures_K, const double* cutFractions, int k,
                                         const double* boiling_K, const double* fractions, int n,
                                         int option);
QUILLON_API bool API3A31_TBPtoD2887(const double* tbp8_K, double* d2887_K);
QUILLON_API void CheckIBPFBP(double* initialFinalPct, int count);
