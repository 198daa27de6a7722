// The catalogue expanded from catalogue.def into constant arrays, with the checks that keep
// the table sound at compile time: counts, unique names, ProgIDs and identifiers, and
// well-formed GUID texts (parsed by the compiler). Exports the functions of catalogue.h.
#include "server/catalogue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <iterator>

#include "correlations/families.h"
#include "correlations/variable_sets.h"
#include "platform/guid.h"

namespace catalogue {
namespace {

constexpr std::size_t kClassCount = 401;
constexpr std::size_t kObjectMapCount = 403;

/// Name text, ProgID stem and descriptions of the classes that depart from the naming rule
/// (name text and ProgID stem = class name, description = "<Name> Class", versioned ProgID
/// key default = description). An empty field keeps the rule.
struct NamingException {
  std::string_view name = {};
  std::string_view nameText = {};
  std::string_view progIdStem = {};
  std::string_view description = {};
  std::string_view versionedProgIdDescription = {};
};

constexpr NamingException kNamingExceptions[] = {
    {.name = "CloudPoint2", .nameText = "EVAP"},
    {.name = "KinViscosityIdx",
     .nameText = "Kin Viscosity Idx",
     .versionedProgIdDescription = "KinViscosityIdxClass"},
    {.name = "MassDensity", .nameText = "Mass Density"},
    {.name = "MolecularWeight", .nameText = "Molecular Weight"},
    {.name = "AromFactor", .progIdStem = "AROMFACTOR", .description = "AROMFACTOR Class"},
};

consteval std::string_view orRule(std::string_view exception, std::string_view rule) {
  return exception.empty() ? rule : exception;
}

consteval NamingException namingExceptionOf(std::string_view name) {
  for (const NamingException& e : kNamingExceptions)
    if (e.name == name) return e;
  return {.name = name};
}

/// One catalogue row; `description` is the rule's "<Name> Class", built by the macro.
consteval CorrelationClass makeClass(std::string_view name, std::string_view description,
                                     std::string_view clsid, std::string_view iid, Family family,
                                     const VariableSet* variables, ComputeFn compute,
                                     std::string_view tag, BlendBasis basis) {
  const NamingException e = namingExceptionOf(name);
  const std::string_view finalDescription = orRule(e.description, description);
  return CorrelationClass{
      .name = name,
      .nameText = orRule(e.nameText, name),
      .progIdStem = orRule(e.progIdStem, name),
      .description = finalDescription,
      .versionedProgIdDescription = orRule(e.versionedProgIdDescription, finalDescription),
      .clsid = platform::parseGuid(clsid),
      .iid = platform::parseGuid(iid),
      .family = family,
      .variables = variables,
      .compute = compute,
      .tag = tag,
      .basis = basis,
  };
}

// Position of each class in kClasses, so that object-map rows can name their class.
enum class Index : std::size_t {
#define BLEND(Name, ...) Name,
#define BLEND_SPECIAL(Name, ...) Name,
#define PROPERTY(Name, ...) Name,
#include "server/catalogue.def"
  Count
};

constexpr CorrelationClass kClasses[] = {
#define BLEND(Name, Clsid, Iid, Variables, Tag, Basis)                                      \
  makeClass(#Name, #Name " Class", Clsid, Iid, Family::Composition, &varsets::Variables, \
            families::compositionBlend, Tag, BlendBasis::Basis),
#define BLEND_SPECIAL(Name, Clsid, Iid, Variables, Compute)                                 \
  makeClass(#Name, #Name " Class", Clsid, Iid, Family::Composition, &varsets::Variables, \
            Compute, {}, BlendBasis::Volume),
#define PROPERTY(Name, Clsid, Iid, FamilyName, Variables, Compute)                         \
  makeClass(#Name, #Name " Class", Clsid, Iid, Family::FamilyName, &varsets::Variables, \
            Compute, {}, BlendBasis::None),
#include "server/catalogue.def"
};

#define CATALOGUE_MAP_ENTRY(Name) &kClasses[static_cast<std::size_t>(Index::Name)],
constexpr const CorrelationClass* kObjectMap[] = {
#define BLEND(Name, ...) CATALOGUE_MAP_ENTRY(Name)
#define BLEND_SPECIAL(Name, ...) CATALOGUE_MAP_ENTRY(Name)
#define PROPERTY(Name, ...) CATALOGUE_MAP_ENTRY(Name)
#define OBJECT_MAP_REPEAT(Name) CATALOGUE_MAP_ENTRY(Name)
#include "server/catalogue.def"
};
#undef CATALOGUE_MAP_ENTRY

constexpr TypeLibraryOnlyClass kTypeLibraryOnly[] = {
#define BLEND(...)
#define BLEND_SPECIAL(...)
#define PROPERTY(...)
#define TYPELIB_ONLY(Name, Clsid, Iid) {#Name, platform::parseGuid(Clsid), platform::parseGuid(Iid)},
#include "server/catalogue.def"
};

// ---- Compile-time checks ---------------------------------------------------------------

static_assert(std::size(kClasses) == kClassCount);
static_assert(static_cast<std::size_t>(Index::Count) == kClassCount);
static_assert(std::size(kObjectMap) == kObjectMapCount);

// GUIDs are ordered field by field: the platform's operator== need not be constexpr.
constexpr bool guidLess(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return a.Data4[i] < b.Data4[i];
  return false;
}

template <typename T, std::size_t N, typename Less>
consteval bool allDistinct(std::array<T, N> values, Less less) {
  std::sort(values.begin(), values.end(), less);
  return std::adjacent_find(values.begin(), values.end(), [&](const T& a, const T& b) {
           return !less(a, b) && !less(b, a);
         }) == values.end();
}

constexpr std::size_t kTypeLibraryCoclassCount = kClassCount + std::size(kTypeLibraryOnly);

consteval bool namesDistinct() {
  std::array<std::string_view, kTypeLibraryCoclassCount> names{};
  std::size_t n = 0;
  for (const CorrelationClass& c : kClasses) names[n++] = c.name;
  for (const TypeLibraryOnlyClass& t : kTypeLibraryOnly) names[n++] = t.name;
  return allDistinct(names, std::less<std::string_view>{});
}

consteval bool progIdsDistinct() {
  std::array<std::string_view, kClassCount> stems{};
  std::size_t n = 0;
  for (const CorrelationClass& c : kClasses) stems[n++] = c.progIdStem;
  return allDistinct(stems, std::less<std::string_view>{});
}

// Class and interface identifiers share one space: none may repeat anywhere.
consteval bool identifiersDistinct() {
  std::array<GUID, 2 * kTypeLibraryCoclassCount> ids{};
  std::size_t n = 0;
  for (const CorrelationClass& c : kClasses) {
    ids[n++] = c.clsid;
    ids[n++] = c.iid;
  }
  for (const TypeLibraryOnlyClass& t : kTypeLibraryOnly) {
    ids[n++] = t.clsid;
    ids[n++] = t.iid;
  }
  return allDistinct(ids, guidLess);
}

consteval bool namingExceptionsNameClasses() {
  for (const NamingException& e : kNamingExceptions)
    if (std::none_of(std::begin(kClasses), std::end(kClasses),
                     [&](const CorrelationClass& c) { return c.name == e.name; }))
      return false;
  return true;
}

// A composition row blends a tag on a basis, or has a computation of its own.
// Pointer comparisons are not constant expressions in an instrumented (sanitizer) build;
// the plain build checks these rows.
#if !defined(__SANITIZE_ADDRESS__)
consteval bool compositionRowsComplete() {
  for (const CorrelationClass& c : kClasses) {
    if (c.variables == nullptr) return false;
    if (c.family != Family::Composition) continue;
    if (c.compute == nullptr || c.basis == BlendBasis::None) return false;
    if (c.compute == families::compositionBlend && c.tag.empty()) return false;
  }
  return true;
}

static_assert(namesDistinct(), "a class name appears twice in catalogue.def");
static_assert(progIdsDistinct(), "two classes share a ProgID");
static_assert(identifiersDistinct(), "a CLSID or IID appears twice in catalogue.def");
static_assert(namingExceptionsNameClasses(), "a naming exception names no class");
static_assert(compositionRowsComplete(), "a composition row lacks its tag, basis or computation");
#endif

}  // namespace

std::span<const CorrelationClass> classes() { return kClasses; }

std::span<const CorrelationClass* const> objectMap() { return kObjectMap; }

std::span<const TypeLibraryOnlyClass> typeLibraryOnly() { return kTypeLibraryOnly; }

const CorrelationClass* findByClsid(REFCLSID clsid) {
  for (const CorrelationClass* c : kObjectMap)
    if (c->clsid == clsid) return c;
  return nullptr;
}

const CorrelationClass* findByName(std::string_view name) {
  for (const CorrelationClass& c : kClasses)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace catalogue
