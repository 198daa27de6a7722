// The real DLL registering itself in the Windows registry: the keys of every served class
// and the type library, what unregistering leaves, registering again, the registrar's
// ownership rules against the system registry, and the type library the DLL carries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guid.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "server/catalogue.h"
#include "server/entry_points.h"
#include "server/registrar.h"
#include "server/registration.h"

namespace {

using platform::RegistryRoot;

struct ServerModule {
  ServerModule() {
    module = platform::loadTrustedModule(kServerModuleFileName);
    path = platform::loadedModulePath(module);
    registerServer = reinterpret_cast<DllRegisterServerFn>(
        platform::moduleSymbol(module, kDllRegisterServerName));
    unregisterServer = reinterpret_cast<DllRegisterServerFn>(
        platform::moduleSymbol(module, kDllUnregisterServerName));
  }
  HMODULE module = nullptr;
  std::string path;
  DllRegisterServerFn registerServer = nullptr;
  DllRegisterServerFn unregisterServer = nullptr;
};

const ServerModule& server() {
  static const ServerModule module;
  return module;
}

std::string libraryKey() {
  return std::string("TypeLib\\") + kTypeLibraryIdText + "\\" + kTypeLibraryVersionText;
}

/// Every key and value registration writes for the served classes and the type library,
/// one line each, "<missing>" where a key or value is absent.
std::vector<std::string> registrationSnapshot() {
  auto registry = platform::openRegistry(platform::RegistryAccess::Read);
  std::vector<std::string> lines;
  auto add = [&](const std::string& key, const char* name = "") {
    auto value = registry->value(RegistryRoot::ClassesRoot, key, name);
    lines.push_back(key + "|" + name + "=" + (value ? value->text : std::string("<missing>")));
  };
  for (const CorrelationClass& cls : catalogue::classes()) {
    if (!cls.served()) continue;
    const std::string progId = "Ortavane." + std::string(cls.progIdStem);
    const std::string clsid = "CLSID\\" + platform::formatGuid(cls.clsid);
    for (const std::string& key :
         {progId + ".1", progId + ".1\\CLSID", progId, progId + "\\CLSID", progId + "\\CurVer",
          clsid, clsid + "\\ProgID", clsid + "\\VersionIndependentProgID",
          clsid + "\\InprocServer32", clsid + "\\TypeLib"})
      add(key);
    add(clsid + "\\InprocServer32", "ThreadingModel");
    lines.push_back(clsid + "\\Programmable " +
                    (registry->keyExists(RegistryRoot::ClassesRoot, clsid + "\\Programmable")
                         ? "present"
                         : "<missing>"));
  }
  for (const registration::TypeLibraryClass& cls : registration::typeLibraryClasses())
    add("Interface\\" + platform::formatGuid(cls.iid));
  add(libraryKey());
  add(libraryKey() + "\\0\\win64");
  return lines;
}

TEST(WindowsRegistration, RegisterUnregisterAndRegisterAgain) {
  ASSERT_NE(server().registerServer, nullptr);
  ASSERT_NE(server().unregisterServer, nullptr);
  ASSERT_EQ(server().registerServer(), S_OK);
  const std::vector<std::string> registered = registrationSnapshot();
  for (const std::string& line : registered)
    EXPECT_EQ(line.find("<missing>"), std::string::npos) << line;
  auto registry = platform::openRegistry(platform::RegistryAccess::Read);
  const std::string density = "CLSID\\{6C200108-D9EC-4455-BCE4-516C8785053E}";
  EXPECT_EQ(registry->value(RegistryRoot::ClassesRoot, density + "\\InprocServer32", "")->text,
            server().path);
  EXPECT_EQ(registry->value(RegistryRoot::ClassesRoot, libraryKey() + "\\0\\win64", "")->text,
            server().path);
  // Classes that are not served, and type-library-only ones, are never registered.
  for (const CorrelationClass& cls : catalogue::classes())
    EXPECT_TRUE(cls.served() || !registry->keyExists(RegistryRoot::ClassesRoot,
                                                     "CLSID\\" + platform::formatGuid(cls.clsid)))
        << cls.name;
  for (const auto& only : catalogue::typeLibraryOnly())
    EXPECT_FALSE(registry->keyExists(RegistryRoot::ClassesRoot,
                                     "CLSID\\" + platform::formatGuid(only.clsid)))
        << only.name;

  ASSERT_EQ(server().unregisterServer(), S_OK);
  for (const std::string& line : registrationSnapshot())
    EXPECT_NE(line.find("<missing>"), std::string::npos) << line;
  EXPECT_TRUE(registry->keyExists(RegistryRoot::ClassesRoot, "CLSID"));
  EXPECT_FALSE(registry->keyExists(RegistryRoot::ClassesRoot,
                                   std::string("TypeLib\\") + kTypeLibraryIdText));
  // Nothing left to remove, the type library included, is no failure.
  EXPECT_EQ(server().unregisterServer(), S_OK);

  ASSERT_EQ(server().registerServer(), S_OK);
  EXPECT_EQ(registrationSnapshot(), registered);
  EXPECT_EQ(server().unregisterServer(), S_OK);
}

TEST(WindowsRegistration, RegistrarOwnershipInTheSystemRegistry) {
  constexpr std::string_view kScript = R"(HKCU
{
    NoRemove Software
    {
        ForceRemove 'Ortavane Registrar Test'
        {
            Ours = s '%MODULE%' { val Number = d 42 }
            Parent { Child = s 'listed' }
        }
    }
})";
  auto registry = platform::openRegistry(platform::RegistryAccess::Write);
  const std::string root = "Software\\Ortavane Registrar Test";
  ASSERT_EQ(registrar::runScript(kScript, {{"MODULE", "C:\\it's\\m.dll"}},
                                 registrar::Mode::Register, *registry),
            S_OK);
  EXPECT_EQ(registry->value(RegistryRoot::CurrentUser, root + "\\Ours", "")->text,
            "C:\\it's\\m.dll");
  EXPECT_EQ(registry->value(RegistryRoot::CurrentUser, root + "\\Ours", "Number")->number, 42u);
  ASSERT_EQ(registry->createKey(RegistryRoot::CurrentUser, root + "\\Parent\\Foreign"), S_OK);
  ASSERT_EQ(
      registrar::runScript(kScript, {{"MODULE", "m"}}, registrar::Mode::Unregister, *registry),
      S_OK);
  EXPECT_FALSE(registry->keyExists(RegistryRoot::CurrentUser, root));  // ForceRemove: all of it
  EXPECT_TRUE(registry->keyExists(RegistryRoot::CurrentUser, "Software"));
}

/// Releases an interface at the end of a scope.
template <class T>
struct Held {
  T* pointer = nullptr;
  ~Held() {
    if (pointer != nullptr) pointer->Release();
  }
};

std::wstring wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring documentation(ITypeInfo* info) {
  BSTR name = nullptr;
  BSTR help = nullptr;
  info->GetDocumentation(MEMBERID_NIL, &name, &help, nullptr, nullptr);
  std::wstring text = std::wstring(name ? name : L"") + L"|" + (help ? help : L"");
  SysFreeString(name);
  SysFreeString(help);
  return text;
}

TEST(WindowsTypeLibrary, ModuleCarriesOneCoclassAndDualInterfacePerClass) {
  const std::wstring path = wide(server().path);
  Held<ITypeLib> library;
  ASSERT_EQ(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library.pointer), S_OK);
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library.pointer->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, registration::kLibraryId);
  EXPECT_EQ(attributes->wMajorVerNum, 1);
  EXPECT_EQ(attributes->wMinorVerNum, 0);
  library.pointer->ReleaseTLibAttr(attributes);
  BSTR name = nullptr;
  BSTR help = nullptr;
  library.pointer->GetDocumentation(-1, &name, &help, nullptr, nullptr);
  EXPECT_EQ(std::wstring(name), L"ORTAVANELib");
  EXPECT_EQ(std::wstring(help), L"Ortavane 1.0 Type Library");
  SysFreeString(name);
  SysFreeString(help);

  const auto classes = registration::typeLibraryClasses();
  EXPECT_EQ(library.pointer->GetTypeInfoCount(), 2 * classes.size());
  for (const registration::TypeLibraryClass& cls : classes) {
    SCOPED_TRACE(std::string(cls.name));
    const std::wstring className = wide(cls.name);
    Held<ITypeInfo> coclass;
    ASSERT_EQ(library.pointer->GetTypeInfoOfGuid(cls.clsid, &coclass.pointer), S_OK);
    TYPEATTR* coclassAttributes = nullptr;
    ASSERT_EQ(coclass.pointer->GetTypeAttr(&coclassAttributes), S_OK);
    EXPECT_EQ(coclassAttributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(coclassAttributes->wTypeFlags, TYPEFLAG_FCANCREATE);
    EXPECT_EQ(coclassAttributes->cImplTypes, 1);
    coclass.pointer->ReleaseTypeAttr(coclassAttributes);
    EXPECT_EQ(documentation(coclass.pointer), className + L"|" + className + L" Class");

    HREFTYPE reference = 0;
    INT implementationFlags = 0;
    ASSERT_EQ(coclass.pointer->GetRefTypeOfImplType(0, &reference), S_OK);
    ASSERT_EQ(coclass.pointer->GetImplTypeFlags(0, &implementationFlags), S_OK);
    EXPECT_EQ(implementationFlags, IMPLTYPEFLAG_FDEFAULT);
    Held<ITypeInfo> interfaceInfo;
    ASSERT_EQ(coclass.pointer->GetRefTypeInfo(reference, &interfaceInfo.pointer), S_OK);
    EXPECT_EQ(documentation(interfaceInfo.pointer),
              L"I" + className + L"|I" + className + L" Interface");
    TYPEATTR* interfaceAttributes = nullptr;
    ASSERT_EQ(interfaceInfo.pointer->GetTypeAttr(&interfaceAttributes), S_OK);
    EXPECT_EQ(interfaceAttributes->guid, cls.iid);
    EXPECT_EQ(interfaceAttributes->typekind, TKIND_DISPATCH);
    EXPECT_TRUE(interfaceAttributes->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_EQ(interfaceAttributes->cFuncs, 7);  // IUnknown's and IDispatch's, none of its own
    interfaceInfo.pointer->ReleaseTypeAttr(interfaceAttributes);
  }
}

}  // namespace
