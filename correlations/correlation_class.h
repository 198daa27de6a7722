// What one correlation class is: the catalogue row that parameterises the one generic
// correlation object. The rows themselves live in the server's catalogue.
#pragma once

#include <span>
#include <string_view>

#include "platform/com.h"

class CorrelationRun;
struct CorrelationClass;

/// The class's own computation inside Calculate: read options, call the engine, write the
/// phase vector. S_OK, or E_FAIL when an option cannot be read.
using ComputeFn = HRESULT (*)(const CorrelationClass& cls, CorrelationRun& run);

enum class Family {
  Composition,       ///< blends one component property by tag
  SingleProperty,    ///< gravity, density, molecular weight, boiling points
  Distillation,      ///< distillation points and conversions
  Emission,          ///< reformulated-gasoline emissions
  VolatilityOctane,  ///< RVP, driveability, octane numbers
  FlashColdFlow,     ///< flash, cloud, pour, freeze, smoke, aniline, cetane
  ViscosityMisc,     ///< viscosity-based and miscellaneous indices
};

enum class BlendBasis { None, Volume, Mass };

enum class OptionKind { Numeric, Enum };

/// One option variable of a class, in creation order.
struct OptionSpec {
  std::string_view taggedName;
  OptionKind kind;
  int unitType;
  double defaultValue;       ///< Numeric: written at setup. Enum: unused.
  int initialSelection = 0;  ///< Enum: selection set after loading when non-zero
};

/// The variables a class builds and the unit-type code of its result.
struct VariableSet {
  std::string_view id;  ///< the row's name, for tests and listings, e.g. "ThresholdWt"
  int resultUnitType;
  std::span<const OptionSpec> options;
  bool tableVectors = false;  ///< results also hold "Table_XValues" and "Table_YValues"
  int attributeB = 0;
};

struct CorrelationClass {
  std::string_view name;         ///< class name, e.g. "MolecularWeight"
  std::string_view nameText;     ///< what GetName reports, e.g. "Molecular Weight"
  std::string_view progIdStem;   ///< "Ortavane.<stem>.1"; the class name but for AromFactor
  std::string_view description;  ///< "<Name> Class" but for AromFactor
  /// Default value of the versioned ProgID key (differs for KinViscosityIdx).
  std::string_view versionedProgIdDescription;
  GUID clsid;
  GUID iid;  ///< of the dual interface I<Name>
  Family family;
  const VariableSet* variables;
  ComputeFn compute;  ///< null: the family is not built yet and the class is not served
  std::string_view tag;  ///< Composition: the property tag blended
  BlendBasis basis = BlendBasis::None;

  bool served() const { return compute != nullptr; }
};
