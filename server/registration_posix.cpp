// Registration where there is no system registry: the generated scripts and the type
// library's keys go to the hive file, all in one commit. A failing class stops the run,
// but the classes before it are committed and stay registered, as they would in the
// system registry.
#include "platform/module.h"
#include "server/registration.h"

namespace registration {

HRESULT updateServerRegistration(registrar::Mode mode) {
  const std::string modulePath = platform::ownModulePath();
  if (modulePath.empty()) return E_UNEXPECTED;
  HRESULT hr = E_FAIL;
  std::unique_ptr<platform::Registry> registry =
      platform::openRegistry(platform::RegistryAccess::Write, &hr);
  if (!registry) return FAILED(hr) ? hr : E_FAIL;
  hr = updateRegistry(catalogue::objectMap(), mode, generatedScriptRunner(*registry, modulePath),
                      typeLibraryScriptRunner(*registry, modulePath));
  const HRESULT committed = registry->commit();
  return FAILED(hr) ? hr : committed;
}

}  // namespace registration
