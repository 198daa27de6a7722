// Registering the server: one registry script per class and the type library ORTAVANELib,
// both generated from the catalogue, and the loop that DllRegisterServer and
// DllUnregisterServer run over the object map.
//
// Only served classes are registered and put in the type library: a class whose family is
// not built yet must not be found by a host. The type library also declares the coclasses
// that have no implementation (catalogue::typeLibraryOnly()).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "correlations/correlation_class.h"
#include "platform/guid.h"
#include "platform/registry.h"
#include "server/catalogue.h"
#include "server/entry_points.h"
#include "server/registrar.h"

namespace registration {

inline constexpr GUID kLibraryId = platform::parseGuid(kTypeLibraryIdText);
inline constexpr std::string_view kLibraryName = "ORTAVANELib";
inline constexpr unsigned kLibraryMajorVersion = 1;
inline constexpr unsigned kLibraryMinorVersion = 0;
inline constexpr std::string_view kLibraryHelpText = "Ortavane 1.0 Type Library";

/// Replaceable parameters the registrar fills in: the module's full path and its folder.
inline constexpr std::string_view kModuleParameter = "MODULE";
inline constexpr std::string_view kModuleDirectoryParameter = "MODULEDIR";

/// Resource type of the scripts in the Windows module.
inline constexpr std::string_view kScriptResourceType = "REGISTRY";

/// Registration script of `cls`: its two ProgID keys and its key under CLSID, with
/// "%MODULE%" left for the registrar.
std::string classScript(const CorrelationClass& cls);

/// Type-library-only classes whose script the module keeps although no entry runs it.
bool keepsScript(const catalogue::TypeLibraryOnlyClass& cls);

/// The kept script of a type-library-only class, in the same form as classScript's.
std::string typeLibraryOnlyScript(const catalogue::TypeLibraryOnlyClass& cls);

/// Resource identifier of the script of the catalogue class at `catalogueIndex`, or of
/// the type-library-only class at `catalogueIndex - catalogue::classes().size()`.
int scriptResourceId(std::size_t catalogueIndex);

/// Resource identifier of the script of `cls`.
int scriptResourceId(const CorrelationClass& cls);

/// One coclass of the type library, with its default interface I<name>.
struct TypeLibraryClass {
  std::string_view name;
  GUID clsid;
  GUID iid;
};

/// The type library's coclasses: every served class in catalogue order, then the
/// type-library-only classes.
std::vector<TypeLibraryClass> typeLibraryClasses();

/// The type library in IDL: for each of typeLibraryClasses() a dual interface I<Name>
/// without methods of its own, help text "I<Name> Interface", and a creatable coclass
/// <Name>, help text "<Name> Class".
std::string typeLibraryIdl();

/// The keys that registering the type library writes on Windows (the library's version
/// key and one Interface key per dual interface), as a script: where the registry is a
/// file, the registrar writes them itself. "%MODULE%" and "%MODULEDIR%" are left open.
std::string typeLibraryScript();

/// Runs the registration script of one object-map entry.
using ScriptRunner = std::function<HRESULT(const CorrelationClass& cls, registrar::Mode mode)>;
/// Registers or unregisters the type library.
using TypeLibraryRunner = std::function<HRESULT(registrar::Mode mode)>;

/// What DllRegisterServer (Register) and DllUnregisterServer (Unregister) do: run the
/// script of every object-map entry whose class is served, in map order (an entry listed
/// twice runs twice), stop at the first failure and return it, leaving earlier classes
/// as they now are; then the type library, whose result is returned.
HRESULT updateRegistry(std::span<const CorrelationClass* const> objectMap, registrar::Mode mode,
                       const ScriptRunner& runScript, const TypeLibraryRunner& runTypeLibrary);

/// Runs the generated classScript of each class against `registry`, for the module at
/// `modulePath`.
ScriptRunner generatedScriptRunner(platform::Registry& registry, std::string modulePath);

/// Runs typeLibraryScript against `registry`, for the module at `modulePath`.
TypeLibraryRunner typeLibraryScriptRunner(platform::Registry& registry, std::string modulePath);

/// The server's own registration, as its entry points perform it on this platform: the
/// resources' scripts and RegisterTypeLib on Windows, the generated scripts and the hive
/// file elsewhere.
HRESULT updateServerRegistration(registrar::Mode mode);

}  // namespace registration
