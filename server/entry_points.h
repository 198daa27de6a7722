// The server module's exported entry points, as a host resolves them by name.
#pragma once

#include "platform/com.h"

/// One class served by this build of the module.
struct OrtavaneClassInfo {
  const char* name;    ///< class name, e.g. "API"
  const char* progId;  ///< versioned ProgID, e.g. "Ortavane.API.1"
  CLSID clsid;
};

using DllGetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
/// S_OK and `*info` filled for index 0..count-1 of the served classes; S_FALSE past the end.
using OrtavaneEnumClassesFn = HRESULT(STDAPICALLTYPE*)(int index, OrtavaneClassInfo* info);

inline constexpr const char* kDllGetClassObjectName = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNowName = "DllCanUnloadNow";
inline constexpr const char* kOrtavaneEnumClassesName = "OrtavaneEnumClasses";
/// File name of the server module in Windows form (platformModuleFileName maps it).
inline constexpr const char* kServerModuleFileName = "Ortavane.dll";
inline constexpr const char* kVariableLibraryFileName = "Telvar2.dll";
