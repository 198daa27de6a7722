// The variable collection of the variable library: an ordered, named list of variables
// (anything answering IVariable), looked up by tagged name. Clone copies every variable, so
// a clone is fully independent of its original; the host gives each connection of a
// correlation its own result variables this way.
#pragma once

#include "platform/com.h"

namespace telvar {

/// Creates an empty collection (IVariableCollection, IDispatch) and hands out `riid` of it.
HRESULT createVariableCollection(REFIID riid, void** object) noexcept;

}  // namespace telvar
