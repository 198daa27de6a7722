// The server module as a host sees it: class factories by CLSID, what is served, the
// objects' identity, and when the module may unload.
#include <gtest/gtest.h>

#include "correlations/host_interfaces.h"
#include "host/manager/correlation_manager.h"
#include "platform/guid.h"
#include "platform/module.h"
#include "server/catalogue.h"
#include "server/entry_points.h"

namespace {

struct ServerModule {
  ServerModule() {
    HMODULE module = platform::loadTrustedModule(kServerModuleFileName);
    getClassObject = reinterpret_cast<DllGetClassObjectFn>(
        platform::moduleSymbol(module, kDllGetClassObjectName));
    canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(
        platform::moduleSymbol(module, kDllCanUnloadNowName));
  }
  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;
};

const ServerModule& server() {
  static const ServerModule module;
  return module;
}

}  // namespace

TEST(ServerModule, ServesOnlyBuiltFamilies) {
  ASSERT_NE(server().getClassObject, nullptr);
  for (const CorrelationClass& cls : catalogue::classes()) {
    SCOPED_TRACE(std::string(cls.name));
    IClassFactory* factory = nullptr;
    const HRESULT hr =
        server().getClassObject(cls.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (cls.served()) {
      ASSERT_EQ(hr, S_OK);
      factory->Release();
    } else {
      EXPECT_EQ(hr, CLASS_E_CLASSNOTAVAILABLE);
      EXPECT_EQ(factory, nullptr);
    }
  }
  // Coclasses of the type library only, and identifiers nobody registered.
  for (const auto& only : catalogue::typeLibraryOnly()) {
    void* factory = nullptr;
    EXPECT_EQ(server().getClassObject(only.clsid, IID_IClassFactory, &factory),
              CLASS_E_CLASSNOTAVAILABLE)
        << only.name;
  }
  void* factory = nullptr;
  EXPECT_EQ(server().getClassObject(IID_IUnknown, IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
}

TEST(ServerModule, EveryServedObjectReportsItsIdentity) {
  const auto manager = host::CorrelationManager::loadTrusted();
  ASSERT_FALSE(manager.classes().empty());
  for (const host::ServedClass& served : manager.classes()) {
    SCOPED_TRACE(served.name);
    const CorrelationClass* row = catalogue::findByName(served.name);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->served());
    EXPECT_EQ(served.progId, "Ortavane." + std::string(row->progIdStem) + ".1");
    host::Correlation correlation = manager.create(served);
    EXPECT_EQ(correlation.classId(), platform::formatGuid(row->clsid));
    EXPECT_EQ(correlation.name(), row->nameText);
    EXPECT_EQ(correlation.unitType(), row->variables->resultUnitType);
    const auto options = correlation.options();
    ASSERT_EQ(options.size(), row->variables->options.size());
    for (std::size_t i = 0; i < options.size(); ++i)
      EXPECT_EQ(options[i].taggedName, row->variables->options[i].taggedName);
  }
  const CorrelationClass* molecularWeight = catalogue::findByName("MolecularWeight");
  EXPECT_EQ(manager.create(*manager.findClass("MolecularWeight")).name(), "Molecular Weight");
  EXPECT_EQ(molecularWeight->nameText, "Molecular Weight");
  EXPECT_EQ(manager.create(*manager.findClass("Density")).classId(),
            "{6C200108-D9EC-4455-BCE4-516C8785053E}");
}

TEST(ServerModule, UnloadsOnlyWithoutObjectsOrLocks) {
  ASSERT_NE(server().canUnloadNow, nullptr);
  EXPECT_EQ(server().canUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  const CorrelationClass* api = catalogue::findByName("API");
  ASSERT_EQ(server().getClassObject(api->clsid, IID_IClassFactory,
                                    reinterpret_cast<void**>(&factory)),
            S_OK);
  EXPECT_EQ(server().canUnloadNow(), S_FALSE);  // a factory is held
  ICorrelation* correlation = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ICorrelation,
                                    reinterpret_cast<void**>(&correlation)),
            S_OK);
  factory->LockServer(TRUE);
  factory->Release();
  EXPECT_EQ(server().canUnloadNow(), S_FALSE);
  correlation->Release();
  EXPECT_EQ(server().canUnloadNow(), S_FALSE);  // the server lock remains
  IClassFactory* again = nullptr;
  server().getClassObject(api->clsid, IID_IClassFactory, reinterpret_cast<void**>(&again));
  again->LockServer(FALSE);
  again->Release();
  EXPECT_EQ(server().canUnloadNow(), S_OK);
}
