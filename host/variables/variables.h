// The variable classes of the variable library: numeric, numeric vector and enumerated
// variables. Each answers IUnknown, IVariable and its own interface.
//
// A new variable has an empty tagged name and display name, unit type -1 (none), and the
// empty value -32767: a numeric variable holds -32767, a vector is empty and reads -32767
// beyond its end, an enumerated variable holds one value with selection 0 and no choices.
#pragma once

#include "platform/com.h"

namespace telvar {

/// Creates a numeric variable (INumericVariable) and hands out `riid` of it.
HRESULT createNumericVariable(REFIID riid, void** object) noexcept;

/// Creates a numeric vector variable (INumericVectorVariable) and hands out `riid` of it.
HRESULT createNumericVectorVariable(REFIID riid, void** object) noexcept;

/// Creates an enumerated variable (IEnumeratedVariable) and hands out `riid` of it.
HRESULT createEnumeratedVariable(REFIID riid, void** object) noexcept;

/// Upper bound on vector sizes, value counts and choice counts; a larger request is refused
/// (E_INVALIDARG) rather than filling memory because of one stray index.
inline constexpr int kMaxVariableEntries = 1 << 20;

}  // namespace telvar
