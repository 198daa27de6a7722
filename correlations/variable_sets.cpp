// The variable sets: the option variables each row creates, in creation order, with kind,
// unit-type code and setup default, and the unit-type code of the result. Exports the
// constants of namespace varsets declared in variable_sets.h.
#include "correlations/variable_sets.h"

namespace varsets {
namespace {

constexpr double kThresholdPercent = 95.0;
constexpr double kLuminThresholdPercent = 80.0;

constexpr OptionSpec enumOption(std::string_view taggedName, int initialSelection = 0) {
  return {taggedName, OptionKind::Enum, kUnitNone, 0.0, initialSelection};
}
constexpr OptionSpec numericOption(std::string_view taggedName, int unitType, double defaultValue) {
  return {taggedName, OptionKind::Numeric, unitType, defaultValue};
}

constexpr OptionSpec kThresholdVol = numericOption("MinDataTreshold", kUnitPercent, kThresholdPercent);
constexpr OptionSpec kThresholdWt = numericOption("MinDataTresholdWt", kUnitPercent, kThresholdPercent);
constexpr OptionSpec kCompositionBasis = enumOption("CompositionBasis");
constexpr OptionSpec kEvapDistType = enumOption("EVAPDistType");

constexpr OptionSpec kRegionOptions[] = {enumOption("RFGRegionOption")};
constexpr OptionSpec kThresholdVolOptions[] = {kThresholdVol};
constexpr OptionSpec kThresholdWtOptions[] = {kThresholdWt};
constexpr OptionSpec kLuminOptions[] = {
    numericOption("MinDataTreshold", kUnitPercent, kLuminThresholdPercent)};
// The heating values carry their threshold in the heating-value unit code, not percent.
constexpr OptionSpec kHeatingValueOptions[] = {
    numericOption("MinDataTresholdWt", kUnitHeatingValue, kThresholdPercent)};
constexpr OptionSpec kAnilineOptions[] = {enumOption("AnilinePointMethod")};
constexpr OptionSpec kWetBasisOptions[] = {enumOption("WetBasisOption")};
constexpr OptionSpec kTwoMethodsOptions[] = {enumOption("TwoMethods")};
// A new pour point object starts on "Method 2".
constexpr OptionSpec kPourPointOptions[] = {enumOption("TwoMethods", 1), kThresholdVol};
constexpr OptionSpec kCloudPointOptions[] = {enumOption("CloudPointMethod")};
constexpr OptionSpec kCfppOptions[] = {kThresholdVol, enumOption("CloudPointMethod")};
constexpr OptionSpec kOctaneOptions[] = {kThresholdVol, enumOption("RONMONMethods")};
constexpr OptionSpec kFreezePointOptions[] = {enumOption("FreezePointMethod")};
constexpr OptionSpec kFlashPointOptions[] = {
    enumOption("FlashPointMethod"),
    numericOption("Param1", kUnitPercent, -68.6257),
    numericOption("Param2", kUnitPercent, 0.360719),
    numericOption("Param3", kUnitPercent, 0.360719),
    numericOption("Param4", kUnitPercent, 1.0),
};
constexpr OptionSpec kVabpOptions[] = {enumOption("VABPMethod")};
constexpr OptionSpec kWabpOptions[] = {enumOption("WABPMethod")};
constexpr OptionSpec kRvpOptions[] = {numericOption("RemoveNCmolPercent", kUnitPercent, 0.0)};
constexpr OptionSpec kKinViscosityOptions[] = {
    numericOption("KinViscRefTempValue", kUnitTemperature, 37.78)};
constexpr OptionSpec kDistillationBasisOptions[] = {kCompositionBasis};
constexpr OptionSpec kTbpInitialOptions[] = {numericOption("CompPercent", kUnitPercent, 0.001),
                                             kCompositionBasis};
constexpr OptionSpec kTbpFinalOptions[] = {numericOption("CompPercent", kUnitPercent, 99.999),
                                           kCompositionBasis};
constexpr OptionSpec kD2887InitialOptions[] = {numericOption("MassPercent", kUnitPercent, 0.001)};
constexpr OptionSpec kD2887FinalOptions[] = {numericOption("MassPercent", kUnitPercent, 99.999)};
// The percentage is the user's to enter; until then it is empty.
constexpr OptionSpec kD86AtPercentOptions[] = {
    numericOption("CompPercent", kUnitPercent, -32767.0), kCompositionBasis, kEvapDistType};
constexpr OptionSpec kEvaporatedOptions[] = {numericOption("DistT", kUnitTemperature, -32767.0),
                                             kCompositionBasis, kEvapDistType};
constexpr OptionSpec kD86TableOptions[] = {enumOption("TBPtoD86Option")};

}  // namespace

const VariableSet Dimensionless{"Dimensionless", kUnitNone, {}};
const VariableSet Density{"Density", kUnitDensity, {}};
const VariableSet Temperature{"Temperature", kUnitTemperature, {}};
const VariableSet HeatOfCombustion{"HeatOfCombustion", kUnitHeatingValue, {}};
const VariableSet Penetration{"Penetration", kUnitPenetration, {}};
const VariableSet Emission{"Emission", kUnitEmission, {}};
const VariableSet EmissionRegion{"EmissionRegion", kUnitEmission, kRegionOptions};
const VariableSet ThresholdVol{"ThresholdVol", kUnitPercent, kThresholdVolOptions};
const VariableSet ThresholdWt{"ThresholdWt", kUnitPercent, kThresholdWtOptions};
const VariableSet ThresholdVolDimensionless{"ThresholdVolDimensionless", kUnitNone,
                                            kThresholdVolOptions};
const VariableSet ThresholdVolLeadedOctane{"ThresholdVolLeadedOctane", kUnitLeadedOctane,
                                           kThresholdVolOptions};
const VariableSet Lumin{"Lumin", kUnitNone, kLuminOptions};
const VariableSet SmokePoint{"SmokePoint", kUnitSmokePoint, kThresholdVolOptions};
const VariableSet SmokePointIndex{"SmokePointIndex", kUnitSmokePointIndex, kThresholdVolOptions};
const VariableSet ThresholdWtDimensionless{"ThresholdWtDimensionless", kUnitNone,
                                           kThresholdWtOptions};
const VariableSet HeatingValue{"HeatingValue", kUnitHeatingValue, kHeatingValueOptions};
const VariableSet Acidity{"Acidity", kUnitAcidity, kThresholdWtOptions};
const VariableSet Content{"Content", kUnitContent, kThresholdWtOptions};
const VariableSet Sodium{"Sodium", kUnitSodium, kThresholdWtOptions};
const VariableSet AnilineMethod{"AnilineMethod", kUnitNone, kAnilineOptions};
const VariableSet AnilinePoint{"AnilinePoint", kUnitTemperature, kAnilineOptions};
const VariableSet WetBasis{"WetBasis", kUnitNone, kWetBasisOptions};
const VariableSet TwoMethods{"TwoMethods", kUnitNone, kTwoMethodsOptions};
const VariableSet PourPoint{"PourPoint", kUnitTemperature, kPourPointOptions};
const VariableSet CloudPoint{"CloudPoint", kUnitTemperature, kCloudPointOptions};
const VariableSet Cfpp{"Cfpp", kUnitTemperature, kCfppOptions};
const VariableSet Octane{"Octane", kUnitNone, kOctaneOptions};
const VariableSet FreezePoint{"FreezePoint", kUnitTemperature, kFreezePointOptions};
const VariableSet FlashPoint{"FlashPoint", kUnitTemperature, kFlashPointOptions};
const VariableSet Vabp{"Vabp", kUnitTemperature, kVabpOptions};
const VariableSet Wabp{"Wabp", kUnitTemperature, kWabpOptions};
const VariableSet Rvp{"Rvp", kUnitPressure, kRvpOptions};
const VariableSet KinViscosity{"KinViscosity", kUnitKinViscosity, kKinViscosityOptions};
const VariableSet DistillationBasis{"DistillationBasis", kUnitTemperature,
                                    kDistillationBasisOptions};
const VariableSet TbpInitial{"TbpInitial", kUnitTemperature, kTbpInitialOptions};
const VariableSet TbpFinal{"TbpFinal", kUnitTemperature, kTbpFinalOptions};
const VariableSet D2887Initial{"D2887Initial", kUnitTemperature, kD2887InitialOptions};
const VariableSet D2887Final{"D2887Final", kUnitTemperature, kD2887FinalOptions};
const VariableSet D86AtPercent{"D86AtPercent", kUnitTemperature, kD86AtPercentOptions};
const VariableSet Evaporated{"Evaporated", kUnitPercent, kEvaporatedOptions};
const VariableSet D86Table{"D86Table", kUnitPercent, kD86TableOptions, /*tableVectors=*/true,
                           /*attributeB=*/1};

std::span<const VariableSet* const> all() {
  static constexpr const VariableSet* kRows[] = {
      &Dimensionless, &Density, &Temperature, &HeatOfCombustion, &Penetration, &Emission,
      &EmissionRegion, &ThresholdVol, &ThresholdWt, &ThresholdVolDimensionless,
      &ThresholdVolLeadedOctane, &Lumin, &SmokePoint, &SmokePointIndex,
      &ThresholdWtDimensionless, &HeatingValue, &Acidity, &Content, &Sodium, &AnilineMethod,
      &AnilinePoint, &WetBasis, &TwoMethods, &PourPoint, &CloudPoint, &Cfpp, &Octane,
      &FreezePoint, &FlashPoint, &Vabp, &Wabp, &Rvp, &KinViscosity, &DistillationBasis,
      &TbpInitial, &TbpFinal, &D2887Initial, &D2887Final, &D86AtPercent, &Evaporated,
      &D86Table,
  };
  return kRows;
}

}  // namespace varsets
