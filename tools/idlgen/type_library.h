// Writing the type library file itself, which only the Windows build of the generator can.
#pragma once

#include <string>

/// Writes ORTAVANELib (registration::typeLibraryClasses()) to `path` with OLE
/// Automation's type library creation interfaces. False, with a one-line reason in
/// `error`, on failure.
bool writeTypeLibrary(const std::string& path, std::string& error);
