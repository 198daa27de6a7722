// What the commands of `ortavane` print, independent of the output format, and the
// writers for each format. Writers return the whole text, so that nothing is printed
// before everything has been computed.
#pragma once

#include <string>
#include <vector>

#include "host/manager/correlation_manager.h"

namespace cli {

/// One calculated class: its identity and the "Phase_Values" read back.
struct ClassResult {
  std::string className;
  std::string progId;
  std::string name;  ///< GetName of the object
  int unitType = -1;
  HRESULT hresult = S_OK;  ///< of object creation, Advise or Calculate
  host::PhaseValues phaseValues{};
};

struct CalcReport {
  std::string streamName;
  std::vector<ClassResult> results;
  std::vector<std::string> messages;  ///< texts the engine handed to the host
};

/// One served class with what its object reports.
struct ClassListing {
  host::ServedClass served;
  std::string name;  ///< GetName; empty when the object could not be created
  int unitType = -1;
  HRESULT hresult = S_OK;  ///< of object creation
  std::vector<host::OptionInfo> options;
};

std::string calcTable(const CalcReport& report);
std::string calcJson(const CalcReport& report);
/// The table's columns as CSV; messages are not part of it.
std::string calcCsv(const CalcReport& report);

std::string classesTable(const std::vector<ClassListing>& classes);
std::string classesJson(const std::vector<ClassListing>& classes);
std::string classesCsv(const std::vector<ClassListing>& classes);

// Shared by the writers.

/// The shortest text that reads back as exactly `value` ("-32767", "0.7423", "1e-05");
/// "null" for a non-finite value.
std::string formatExact(double value);
/// Phase-vector indices shown as columns, with their headings: FEED, VAP, LIQ1, LIQ2, SOLID.
inline constexpr int kShownPhaseIndices[] = {0, 1, 2, 3, 5};
inline constexpr const char* kShownPhaseNames[] = {"FEED", "VAP", "LIQ1", "LIQ2", "SOLID"};
/// One option as a short text: "WetBasisOption (Enum: Wet*|Dry)", "MinDataTreshold (Numeric 95,
/// unit 64)".
std::string describeOption(const host::OptionInfo& option);

}  // namespace cli
