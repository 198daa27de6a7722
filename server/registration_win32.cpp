// Registration on Windows: each class's script is a "REGISTRY" resource of this module,
// applied to the system registry by our registrar with "%MODULE%" replaced by the module's
// path; the type library is resource 1 of the module and is registered by OLE Automation.
#include <optional>
#include <string>

#include "server/registration.h"

namespace registration {

namespace {

/// Any address inside this module, to ask the loader which module that is.
const char kAddressInThisModule = 0;

HMODULE ownModule() {
  HMODULE self = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&kAddressInThisModule), &self);
  return self;
}

std::wstring modulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int narrowLength =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrowLength <= 0) return {};
  std::string out(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), narrowLength, nullptr, nullptr);
  return out;
}

HRESULT lastError() {
  const DWORD error = GetLastError();
  return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

/// The text of script resource `id`; the failure's HRESULT in `*hr` when there is none.
std::optional<std::string> scriptResource(HMODULE module, int id, HRESULT* hr) {
  const std::wstring type(kScriptResourceType.begin(), kScriptResourceType.end());
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type.c_str());
  HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    *hr = lastError();
    return std::nullopt;
  }
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, resource));
}

HRESULT registerTypeLibrary(const std::wstring& path) {
  ITypeLib* library = nullptr;
  HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library);
  if (FAILED(hr)) return hr;
  // The function takes writable strings; it does not write to them.
  std::wstring file = path;
  std::wstring directory = path.substr(0, path.find_last_of(L"\\/"));
  hr = RegisterTypeLib(library, file.data(), directory.data());
  library->Release();
  return hr;
}

HRESULT unregisterTypeLibrary(const platform::Registry& registry) {
  // Unregistering a library that is not registered fails on some systems (E_INVALIDARG):
  // being absent already is what unregistration wants.
  const std::string versionKey = "TypeLib\\" + platform::formatGuid(kLibraryId) + "\\" +
                                 std::to_string(kLibraryMajorVersion) + "." +
                                 std::to_string(kLibraryMinorVersion);
  if (!registry.keyExists(platform::RegistryRoot::ClassesRoot, versionKey)) return S_OK;
#if defined(_WIN64)
  constexpr SYSKIND kSystem = SYS_WIN64;
#else
  constexpr SYSKIND kSystem = SYS_WIN32;
#endif
  return UnRegisterTypeLib(kLibraryId, static_cast<WORD>(kLibraryMajorVersion),
                           static_cast<WORD>(kLibraryMinorVersion), LOCALE_NEUTRAL, kSystem);
}

}  // namespace

HRESULT updateServerRegistration(registrar::Mode mode) {
  HMODULE module = ownModule();
  const std::wstring path = modulePath(module);
  if (module == nullptr || path.empty()) return E_UNEXPECTED;
  HRESULT hr = E_FAIL;
  std::unique_ptr<platform::Registry> registry =
      platform::openRegistry(platform::RegistryAccess::Write, &hr);
  if (!registry) return FAILED(hr) ? hr : E_FAIL;

  const registrar::Replacements replacements{{std::string(kModuleParameter), utf8(path)}};
  auto runScript = [&](const CorrelationClass& cls, registrar::Mode scriptMode) {
    HRESULT failure = E_FAIL;
    std::optional<std::string> script = scriptResource(module, scriptResourceId(cls), &failure);
    if (!script) return failure;
    return registrar::runScript(*script, replacements, scriptMode, *registry);
  };
  auto runTypeLibrary = [&](registrar::Mode libraryMode) {
    return libraryMode == registrar::Mode::Register ? registerTypeLibrary(path)
                                                    : unregisterTypeLibrary(*registry);
  };
  return updateRegistry(catalogue::objectMap(), mode, runScript, runTypeLibrary);
}

}  // namespace registration
