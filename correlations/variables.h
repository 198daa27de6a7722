// Host variables of a correlation object: creating them from the host's variable library
// and naming them from the variable definitions document carried in the module.
#pragma once

#include <string_view>

#include "correlations/host_interfaces.h"

/// The module's copy of the variable definitions document (UTF-8 XML).
std::string_view variableDefinitionsText();

/// Creates one object of the variable library ("Telvar2.dll") and asks it for `iid`.
/// E_FAIL when the library, its class factory, the object or the interface is missing.
HRESULT createHostVariable(REFCLSID clsid, REFIID iid, void** object);

/// Applies the definition of `taggedName` (display name, tagged name, enumeration texts) to
/// `variable`. False only when there is no variable or no XML parser; a missing or
/// unreadable definition leaves the variable as it is and still returns true.
bool loadVariableDefinition(std::string_view taggedName, IUnknown* variable);
