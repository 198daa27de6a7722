// Module loading with the dynamic linker. Trusted modules are opened by full path, so
// dlopen never searches LD_LIBRARY_PATH, the run path or the current directory.
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/module.h"

namespace platform {

namespace {

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

/// The file mapped at `address`, from the kernel's table of this process's mappings; empty
/// when no file backs it.
std::string mappedFileAt(const void* address) {
  auto target = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    unsigned long long start = 0;
    unsigned long long end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx", &start, &end) != 2) continue;
    if (target < start || target >= end) continue;
    std::size_t path = line.find('/');
    return path == std::string::npos ? std::string() : line.substr(path);
  }
  return {};
}

bool endsWithDll(const std::string& name) {
  if (name.size() < 4) return false;
  const char* suffix = name.c_str() + name.size() - 4;
  return suffix[0] == '.' && (suffix[1] | 0x20) == 'd' && (suffix[2] | 0x20) == 'l' &&
         (suffix[3] | 0x20) == 'l';
}

}  // namespace

std::string hostExecutableDirectory() {
  std::string path(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return directoryOf(path);
}

std::string ownModulePath() {
  auto* self = reinterpret_cast<void*>(&ownModulePath);
  Dl_info info{};
  // dladdr names a module by the path it was opened with (the executable by argv[0]),
  // which may be relative to a directory the process has since left; the kernel's mapping
  // table always has the absolute path.
  if (dladdr(self, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/')
    return info.dli_fname;
  return mappedFileAt(self);
}

std::string ownModuleDirectory() { return directoryOf(ownModulePath()); }

std::string platformModuleFileName(const std::string& windowsFileName) {
  if (!endsWithDll(windowsFileName)) return windowsFileName;
  return windowsFileName.substr(0, windowsFileName.size() - 4) + ".so";
}

HMODULE loadTrustedModule(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0') return nullptr;
  if (std::strpbrk(fileName, "/\\") != nullptr) return nullptr;
  std::string name = platformModuleFileName(fileName);
  std::string directories[] = {hostExecutableDirectory(), ownModuleDirectory()};
  for (const std::string& directory : directories) {
    if (directory.empty() || directory[0] != '/') continue;
    std::string path = directory == "/" ? "/" + name : directory + "/" + name;
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
  }
  return nullptr;
}

HMODULE loadModuleAtPath(const std::string& path) {
  if (path.empty()) return nullptr;
  // A bare name would make dlopen search; "./" keeps it relative to the current directory.
  std::string exact = path.find('/') == std::string::npos ? "./" + path : path;
  return dlopen(exact.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* moduleSymbol(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return dlsym(module, name);
}

void freeModule(HMODULE module) {
  if (module != nullptr) dlclose(module);
}

std::string loadedModulePath(HMODULE module) {
  link_map* map = nullptr;
  if (module == nullptr || dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
      map->l_name == nullptr || map->l_name[0] == '\0')
    return {};
  // The name is the one the module was opened with, perhaps relative to an earlier
  // current directory; the mapping of its first segment has the real path.
  return map->l_name[0] == '/' ? std::string(map->l_name)
                               : mappedFileAt(reinterpret_cast<const void*>(map->l_addr));
}

}  // namespace platform
