// The catalogue of correlation classes: every class the server knows, the module's object
// map, and the type library's coclasses that have no implementation. The rows are the
// table in catalogue.def; everything that serves, registers or lists classes loops over
// these spans.
#pragma once

#include <span>
#include <string_view>

#include "correlations/correlation_class.h"

namespace catalogue {

/// Every correlation class once, in the order of its first object-map entry.
std::span<const CorrelationClass> classes();

/// The object map: one entry per registration, in order; a class may appear twice.
std::span<const CorrelationClass* const> objectMap();

/// A coclass declared by the type library only: never served, registered or mapped.
struct TypeLibraryOnlyClass {
  std::string_view name;
  GUID clsid;
  GUID iid;
};

/// The type library's coclasses without an implementation.
std::span<const TypeLibraryOnlyClass> typeLibraryOnly();

/// The class of the first object-map entry with this CLSID, or null.
const CorrelationClass* findByClsid(REFCLSID clsid);

/// The class with this class name (case-sensitive), or null.
const CorrelationClass* findByName(std::string_view name);

}  // namespace catalogue
