// Module loading with the Windows loader. Trusted modules are opened by full path, and the
// modules they depend on are looked up only in the application's folder, the loaded
// module's own folder and System32: never in the current directory or on PATH.
#include <string>

#include "platform/module.h"
#include "platform/text.h"

namespace platform {

namespace {

/// Where the dependencies of a trusted module may come from.
constexpr DWORD kTrustedSearch = LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                 LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

/// Any address inside this module, to ask the loader which module that is.
const char kAddressInThisModule = 0;

std::wstring directoryOf(const std::wstring& path) {
  std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

/// Full path of a loaded module (null: the executable); empty on failure.
std::wstring pathOfModule(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};  // longer than any Windows path can be
    path.resize(path.size() * 2);
  }
}

std::wstring ownModuleWidePath() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&kAddressInThisModule), &self))
    return {};
  return pathOfModule(self);
}

std::wstring widen(const std::string& text) {
  if (text.empty() || text.size() > 32767) return {};
  int length = static_cast<int>(text.size());
  int wideLength = MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

/// "C:\..." or "\\server\...": the only forms the loader takes without searching.
bool isFullPath(const std::wstring& path) {
  if (path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) return true;
  return path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') &&
         (path[1] == L'\\' || path[1] == L'/');
}

}  // namespace

std::string hostExecutableDirectory() { return narrow(directoryOf(pathOfModule(nullptr)).c_str()); }

std::string ownModuleDirectory() { return narrow(directoryOf(ownModuleWidePath()).c_str()); }

std::string ownModulePath() { return narrow(ownModuleWidePath().c_str()); }

std::string platformModuleFileName(const std::string& windowsFileName) { return windowsFileName; }

HMODULE loadTrustedModule(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return nullptr;
  std::string name(fileName);
  // A drive letter ("C:Telvar2.dll") names a path as surely as a separator does.
  if (name.find_first_of("/\\:") != std::string::npos) return nullptr;
  std::wstring wideName = widen(name);
  if (wideName.empty()) return nullptr;
  std::wstring directories[] = {directoryOf(pathOfModule(nullptr)),
                                directoryOf(ownModuleWidePath())};
  for (const std::wstring& directory : directories) {
    std::wstring path = directory + L"\\" + wideName;
    if (directory.empty() || !isFullPath(path)) continue;
    if (HMODULE module = LoadLibraryExW(path.c_str(), nullptr, kTrustedSearch)) return module;
  }
  return nullptr;
}

HMODULE loadModuleAtPath(const std::string& path) {
  std::wstring widePath = widen(path);
  if (widePath.empty()) return nullptr;
  if (isFullPath(widePath))
    return LoadLibraryExW(widePath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  // A bare name would make the loader search; ".\" keeps it relative to the current directory.
  if (widePath.find_first_of(L"\\/:") == std::wstring::npos) widePath = L".\\" + widePath;
  return LoadLibraryExW(widePath.c_str(), nullptr, 0);
}

void* moduleSymbol(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

void freeModule(HMODULE module) {
  if (module != nullptr) FreeLibrary(module);
}

std::string loadedModulePath(HMODULE module) {
  return module != nullptr ? narrow(pathOfModule(module).c_str()) : std::string();
}

}  // namespace platform
