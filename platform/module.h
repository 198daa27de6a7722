// Loading other modules (the host's variable library, the vapour-pressure routines).
//
// A module named by bare file name is looked up only in the directory of the host
// executable and in the directory of the module that contains this code, never in the
// current directory or on a search path: an outsider who can write there must not be able
// to plant a library that runs inside the simulator. File names are written in Windows
// form ("Telvar2.dll"); elsewhere ".dll" is read as ".so".
#pragma once

#include <string>

#include "platform/com.h"

/// Entry points every in-process COM server exports.
using DllGetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
inline constexpr const char* kDllGetClassObjectName = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNowName = "DllCanUnloadNow";
/// DllRegisterServer and DllUnregisterServer share one signature.
using DllRegisterServerFn = HRESULT(STDAPICALLTYPE*)();
inline constexpr const char* kDllRegisterServerName = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServerName = "DllUnregisterServer";

namespace platform {

/// Loads a module by bare file name from the trusted directories above; null if absent.
/// A name containing a path separator is refused (null).
HMODULE loadTrustedModule(const char* fileName);

/// Loads a module by absolute or relative path exactly as given; null on failure.
HMODULE loadModuleAtPath(const std::string& path);

/// Address of an exported symbol, or null.
void* moduleSymbol(HMODULE module, const char* name);

/// Drops one load reference.
void freeModule(HMODULE module);

/// Full path of a loaded module; empty when it cannot be told.
std::string loadedModulePath(HMODULE module);

/// Directory (no trailing separator) of the running executable.
std::string hostExecutableDirectory();

/// Directory (no trailing separator) of the module that contains this code.
std::string ownModuleDirectory();

/// Full path of the module that contains this code; empty when it cannot be told.
std::string ownModulePath();

/// The platform file name of a module given in Windows form ("Telvar2.dll" -> "Telvar2.so").
std::string platformModuleFileName(const std::string& windowsFileName);

}  // namespace platform
