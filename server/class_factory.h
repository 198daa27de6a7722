// The one class factory of the module, parameterised by a catalogue row.
#pragma once

#include "correlations/correlation_class.h"
#include "platform/com.h"

/// Server locks taken through IClassFactory::LockServer and not yet released.
long serverLockCount();

/// A new factory for `cls` with one reference, asked for `iid`.
HRESULT createClassFactory(const CorrelationClass& cls, REFIID iid, void** object);
