// The variable sets: which option variables each correlation class creates, with their
// kind, unit-type code and default, and the unit-type code of the class's result.
#pragma once

#include <span>

#include "correlations/correlation_class.h"

namespace varsets {

/// Unit-type codes of the host (passed on, never interpreted here).
inline constexpr int kUnitNone = -1;
inline constexpr int kUnitTemperature = 1;
inline constexpr int kUnitPressure = 2;
inline constexpr int kUnitDensity = 16;
inline constexpr int kUnitPenetration = 22;
inline constexpr int kUnitHeatingValue = 30;
inline constexpr int kUnitKinViscosity = 40;
inline constexpr int kUnitEmission = 51;
inline constexpr int kUnitPercent = 64;
inline constexpr int kUnitLeadedOctane = 65;
inline constexpr int kUnitSodium = 130;
inline constexpr int kUnitContent = 134;
inline constexpr int kUnitAcidity = 137;
inline constexpr int kUnitSmokePointIndex = 172;
inline constexpr int kUnitSmokePoint = 181;

// One constant per row of the variable-set table; classes point at these.
extern const VariableSet Dimensionless;        // -1, no options
extern const VariableSet Density;              // 16, no options
extern const VariableSet Temperature;          // 1, no options
extern const VariableSet HeatOfCombustion;     // 30, no options
extern const VariableSet Penetration;          // 22, no options
extern const VariableSet Emission;             // 51, no options
extern const VariableSet EmissionRegion;       // 51, RFGRegionOption
extern const VariableSet ThresholdVol;         // 64, MinDataTreshold 95
extern const VariableSet ThresholdWt;          // 64, MinDataTresholdWt 95
extern const VariableSet ThresholdVolDimensionless;  // -1, MinDataTreshold 95
extern const VariableSet ThresholdVolLeadedOctane;   // 65, MinDataTreshold 95
extern const VariableSet Lumin;                // -1, MinDataTreshold 80
extern const VariableSet SmokePoint;           // 181, MinDataTreshold 95
extern const VariableSet SmokePointIndex;      // 172, MinDataTreshold 95
extern const VariableSet ThresholdWtDimensionless;   // -1, MinDataTresholdWt 95
extern const VariableSet HeatingValue;         // 30, MinDataTresholdWt (code 30) 95
extern const VariableSet Acidity;              // 137, MinDataTresholdWt 95
extern const VariableSet Content;              // 134, MinDataTresholdWt 95
extern const VariableSet Sodium;               // 130, MinDataTresholdWt 95
extern const VariableSet AnilineMethod;        // -1, AnilinePointMethod
extern const VariableSet AnilinePoint;         // 1, AnilinePointMethod
extern const VariableSet WetBasis;             // -1, WetBasisOption
extern const VariableSet TwoMethods;           // -1, TwoMethods
extern const VariableSet PourPoint;            // 1, TwoMethods (selection 1), MinDataTreshold 95
extern const VariableSet CloudPoint;           // 1, CloudPointMethod
extern const VariableSet Cfpp;                 // 1, MinDataTreshold 95, CloudPointMethod
extern const VariableSet Octane;               // -1, MinDataTreshold 95, RONMONMethods
extern const VariableSet FreezePoint;          // 1, FreezePointMethod
extern const VariableSet FlashPoint;           // 1, FlashPointMethod, Param1..Param4
extern const VariableSet Vabp;                 // 1, VABPMethod
extern const VariableSet Wabp;                 // 1, WABPMethod
extern const VariableSet Rvp;                  // 2, RemoveNCmolPercent 0
extern const VariableSet KinViscosity;         // 40, KinViscRefTempValue 37.78
extern const VariableSet DistillationBasis;    // 1, CompositionBasis
extern const VariableSet TbpInitial;           // 1, CompPercent 0.001, CompositionBasis
extern const VariableSet TbpFinal;             // 1, CompPercent 99.999, CompositionBasis
extern const VariableSet D2887Initial;         // 1, MassPercent 0.001
extern const VariableSet D2887Final;           // 1, MassPercent 99.999
extern const VariableSet D86AtPercent;         // 1, CompPercent -32767, CompositionBasis, EVAPDistType
extern const VariableSet Evaporated;           // 64, DistT -32767, CompositionBasis, EVAPDistType
extern const VariableSet D86Table;             // 64, TBPtoD86Option; table vectors; attribute B 1

/// Every row, in table order (for listings and checks).
std::span<const VariableSet* const> all();

}  // namespace varsets
