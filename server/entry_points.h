// The server module's exported entry points, as a host resolves them by name, and what its
// registration records for a host to find it.
#pragma once

#include "correlations/host_interfaces.h"
#include "platform/com.h"
#include "platform/module.h"

/// One class served by this build of the module.
struct OrtavaneClassInfo {
  const char* name;    ///< class name, e.g. "API"
  const char* progId;  ///< versioned ProgID, e.g. "Ortavane.API.1"
  CLSID clsid;
};

/// S_OK and `*info` filled for index 0..count-1 of the served classes; S_FALSE past the end.
using OrtavaneEnumClassesFn = HRESULT(STDAPICALLTYPE*)(int index, OrtavaneClassInfo* info);

inline constexpr const char* kOrtavaneEnumClassesName = "OrtavaneEnumClasses";
/// File name of the server module in Windows form (platformModuleFileName maps it).
inline constexpr const char* kServerModuleFileName = "Ortavane.dll";

/// The type library ORTAVANELib. Its registration records the module's path under
/// HKCR\TypeLib\{identifier}\1.0\0\win64, which is how a host finds the registered server.
inline constexpr const char* kTypeLibraryIdText = "{32D80B28-A02B-4067-9D90-A9DBC8D9A011}";
inline constexpr const char* kTypeLibraryVersionText = "1.0";
