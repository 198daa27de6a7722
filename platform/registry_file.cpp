// The registry as a plain-text hive file, where there is no system registry.
//
// The file lists every key as a bracketed full path followed by its values, in the spirit
// of a .reg export:
//
//   Ortavane registry 1
//
//   [HKEY_CLASSES_ROOT\CLSID\{6C200108-D9EC-4455-BCE4-516C8785053E}\InprocServer32]
//   @="/opt/ortavane/Ortavane.so"
//   "ThreadingModel"="Apartment"
//
// Keys are written in case-insensitive name order, so the same keys always give the same
// file. Strings escape backslash, double quote and control characters; numbers are written
// as dword:XXXXXXXX. A file that does not read back exactly this way is refused, never
// silently replaced by an empty hive.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "platform/registry.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "Ortavane registry 1";
constexpr std::string_view kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",
                                           "HKEY_LOCAL_MACHINE"};

// The Windows codes for the same failures, so that callers see familiar HRESULTs.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);  // ERROR_ACCESS_DENIED
constexpr HRESULT kWriteFault = static_cast<HRESULT>(0x8007001Du);    // ERROR_WRITE_FAULT
constexpr HRESULT kHiveCorrupt = static_cast<HRESULT>(0x800703F1u);   // ERROR_BADDB

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

struct CaseLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
      if (lower(a[i]) != lower(b[i])) return lower(a[i]) < lower(b[i]);
    return a.size() < b.size();
  }
};

struct Key {
  std::map<std::string, RegistryValue, CaseLess> values;
  std::map<std::string, Key, CaseLess> subkeys;
};

/// The components of a key path; nullopt when one is empty or holds a control character.
std::optional<std::vector<std::string_view>> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.empty()) return parts;
  for (;;) {
    const std::size_t separator = path.find('\\');
    std::string_view part = path.substr(0, separator);
    if (part.empty()) return std::nullopt;
    for (char c : part)
      if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    parts.push_back(part);
    if (separator == std::string_view::npos) return parts;
    path.remove_prefix(separator + 1);
  }
}

bool validValueName(std::string_view name) {
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

std::string escapedText(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escape[5];
          std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
          out += escape;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

/// Reads a quoted string at the start of `text`, consuming it; nullopt if malformed.
std::optional<std::string> readQuoted(std::string_view& text) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::string out;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'x': {
        if (i + 2 >= text.size()) return std::nullopt;
        const std::string hex(text.substr(i + 1, 2));
        char* end = nullptr;
        const long code = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2) return std::nullopt;
        out += static_cast<char>(code);
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

/// Parses one value line (`@="text"`, `"name"=dword:0000002A`) into `key`.
bool readValueLine(std::string_view line, Key& key) {
  std::string name;
  if (line.starts_with("@")) {
    line.remove_prefix(1);
  } else {
    auto read = readQuoted(line);
    if (!read) return false;
    name = std::move(*read);
  }
  if (!line.starts_with("=")) return false;
  line.remove_prefix(1);
  RegistryValue value;
  if (line.starts_with("dword:")) {
    line.remove_prefix(6);
    if (line.size() != 8) return false;
    std::uint32_t number = 0;
    for (char c : line) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      number = number * 16 + static_cast<std::uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                                            ? c - '0'
                                                            : lower(c) - 'a' + 10);
    }
    value = RegistryValue::ofNumber(number);
  } else {
    auto text = readQuoted(line);
    if (!text || !line.empty()) return false;
    value = RegistryValue::ofText(std::move(*text));
  }
  return key.values.insert_or_assign(std::move(name), std::move(value)).second;
}

void writeKey(std::string& out, const std::string& path, const Key& key, bool alwaysListed) {
  if (alwaysListed || !key.values.empty()) {
    out += "\n[" + path + "]\n";
    for (const auto& [name, value] : key.values) {
      out += name.empty() ? std::string("@") : escapedText(name);
      if (value.type == RegistryValue::Type::Number) {
        char number[16];
        std::snprintf(number, sizeof number, "=dword:%08X", static_cast<unsigned>(value.number));
        out += number;
      } else {
        out += "=" + escapedText(value.text);
      }
      out += "\n";
    }
  }
  for (const auto& [name, subkey] : key.subkeys) writeKey(out, path + "\\" + name, subkey, true);
}

HRESULT errnoFailure() {
  return errno == EACCES || errno == EPERM || errno == EROFS ? kAccessDenied : kWriteFault;
}

class FileRegistry final : public Registry {
 public:
  FileRegistry(std::string path, RegistryAccess access)
      : m_path(std::move(path)), m_access(access) {}
  FileRegistry(const FileRegistry&) = delete;
  FileRegistry& operator=(const FileRegistry&) = delete;
  ~FileRegistry() override {
    if (m_lock >= 0) ::close(m_lock);  // closing releases the lock
  }

  HRESULT open() {
    if (m_access == RegistryAccess::Write) {
      std::error_code ignored;
      const fs::path parent = fs::path(m_path).parent_path();
      if (!parent.empty()) fs::create_directories(parent, ignored);
      m_lock = ::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (m_lock < 0) return errnoFailure();
      while (::flock(m_lock, LOCK_EX) != 0)
        if (errno != EINTR) return errnoFailure();
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in) return errno == ENOENT ? S_OK : errnoFailure();
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return kWriteFault;
    return parse(text.str()) ? S_OK : kHiveCorrupt;
  }

  bool keyExists(RegistryRoot root, std::string_view path) const override {
    return find(root, path) != nullptr;
  }

  std::optional<RegistryValue> value(RegistryRoot root, std::string_view path,
                                     std::string_view name) const override {
    const Key* key = find(root, path);
    if (key == nullptr) return std::nullopt;
    auto found = key->values.find(name);
    if (found == key->values.end()) return std::nullopt;
    return found->second;
  }

  bool hasSubkeys(RegistryRoot root, std::string_view path) const override {
    const Key* key = find(root, path);
    return key != nullptr && !key->subkeys.empty();
  }

  HRESULT createKey(RegistryRoot root, std::string_view path) override {
    if (m_access != RegistryAccess::Write) return kAccessDenied;
    return create(root, path) != nullptr ? S_OK : E_INVALIDARG;
  }

  HRESULT setValue(RegistryRoot root, std::string_view path, std::string_view name,
                   const RegistryValue& value) override {
    if (m_access != RegistryAccess::Write) return kAccessDenied;
    if (!validValueName(name)) return E_INVALIDARG;
    Key* key = create(root, path);
    if (key == nullptr) return E_INVALIDARG;
    auto found = key->values.find(name);
    if (found != key->values.end())
      found->second = value;  // keeps the case the value was created with
    else
      key->values.emplace(std::string(name), value);
    return S_OK;
  }

  HRESULT deleteValue(RegistryRoot root, std::string_view path, std::string_view name) override {
    if (m_access != RegistryAccess::Write) return kAccessDenied;
    Key* key = find(root, path);
    if (key != nullptr) {
      auto found = key->values.find(name);
      if (found != key->values.end()) key->values.erase(found);
    }
    return S_OK;
  }

  HRESULT deleteTree(RegistryRoot root, std::string_view path) override {
    if (m_access != RegistryAccess::Write) return kAccessDenied;
    auto parts = splitPath(path);
    if (!parts) return E_INVALIDARG;
    if (parts->empty()) return E_INVALIDARG;  // a root is never removed
    const std::string_view last = parts->back();
    parts->pop_back();
    Key* parent = walk(rootKey(root), *parts);
    if (parent != nullptr) {
      auto found = parent->subkeys.find(last);
      if (found != parent->subkeys.end()) parent->subkeys.erase(found);
    }
    return S_OK;
  }

  HRESULT commit() override {
    if (m_access != RegistryAccess::Write) return kAccessDenied;
    return replaceFileAtomically(m_path, serialize()) ? S_OK : kWriteFault;
  }

 private:
  Key& rootKey(RegistryRoot root) { return m_roots[static_cast<std::size_t>(root)]; }
  const Key& rootKey(RegistryRoot root) const { return m_roots[static_cast<std::size_t>(root)]; }

  /// The key below `from` at `parts`; null when one is missing. `K` is Key or const Key.
  template <class K>
  static K* walk(K& from, const std::vector<std::string_view>& parts) {
    K* key = &from;
    for (std::string_view part : parts) {
      auto found = key->subkeys.find(part);
      if (found == key->subkeys.end()) return nullptr;
      key = &found->second;
    }
    return key;
  }

  const Key* find(RegistryRoot root, std::string_view path) const {
    auto parts = splitPath(path);
    if (!parts) return nullptr;
    return walk(rootKey(root), *parts);
  }

  Key* find(RegistryRoot root, std::string_view path) {
    auto parts = splitPath(path);
    return parts ? walk(rootKey(root), *parts) : nullptr;
  }

  Key* create(RegistryRoot root, std::string_view path) {
    auto parts = splitPath(path);
    if (!parts) return nullptr;
    Key* key = &rootKey(root);
    for (std::string_view part : *parts) {
      auto found = key->subkeys.find(part);
      if (found == key->subkeys.end()) found = key->subkeys.emplace(std::string(part), Key{}).first;
      key = &found->second;
    }
    return key;
  }

  std::string serialize() const {
    std::string out(kHeader);
    out += "\n";
    for (std::size_t i = 0; i < m_roots.size(); ++i)
      writeKey(out, std::string(kRootNames[i]), m_roots[i], false);
    return out;
  }

  bool parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool headerSeen = false;
    Key* current = nullptr;
    while (std::getline(in, line)) {
      if (line.empty() || line.front() == ';') continue;
      if (!headerSeen) {
        if (line != kHeader) return false;
        headerSeen = true;
        continue;
      }
      if (line.front() == '[') {
        if (line.back() != ']') return false;
        current = createFromFullPath(std::string_view(line).substr(1, line.size() - 2));
        if (current == nullptr) return false;
        continue;
      }
      if (current == nullptr || !readValueLine(line, *current)) return false;
    }
    return headerSeen || text.empty();
  }

  Key* createFromFullPath(std::string_view fullPath) {
    const std::size_t separator = fullPath.find('\\');
    const std::string_view rootName = fullPath.substr(0, separator);
    for (std::size_t i = 0; i < std::size(kRootNames); ++i) {
      if (rootName != kRootNames[i]) continue;
      const std::string_view rest =
          separator == std::string_view::npos ? std::string_view() : fullPath.substr(separator + 1);
      if (separator != std::string_view::npos && rest.empty()) return nullptr;
      return create(static_cast<RegistryRoot>(i), rest);
    }
    return nullptr;
  }

  std::string m_path;
  RegistryAccess m_access;
  int m_lock = -1;
  std::array<Key, 3> m_roots;
};

std::string nonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

}  // namespace

std::string registryFilePath() {
  std::string explicitPath = nonEmptyEnvironment(kRegistryEnvironmentVariable);
  if (!explicitPath.empty()) return explicitPath;
  std::string config = nonEmptyEnvironment("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') {
    const std::string home = nonEmptyEnvironment("HOME");
    if (home.empty() || home.front() != '/') return {};
    config = home + "/.config";
  }
  return config + "/ortavane/registry.txt";
}

std::string registryLocation() { return registryFilePath(); }

std::unique_ptr<Registry> openFileRegistry(const std::string& path, RegistryAccess access,
                                           HRESULT* error) {
  HRESULT hr = E_INVALIDARG;
  std::unique_ptr<FileRegistry> registry;
  if (!path.empty()) {
    registry = std::make_unique<FileRegistry>(path, access);
    hr = registry->open();
    if (FAILED(hr)) registry.reset();
  }
  if (error != nullptr) *error = hr;
  return registry;
}

std::unique_ptr<Registry> openRegistry(RegistryAccess access, HRESULT* error) {
  return openFileRegistry(registryFilePath(), access, error);
}

bool replaceFileAtomically(const std::string& path, std::string_view text,
                           const WriteProgress& progress) {
  if (path.empty()) return false;
  const fs::path target(path);
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::error_code ignored;
  fs::create_directories(directory, ignored);

  std::string temporary = path + ".XXXXXX";
  const int file = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (file < 0) return false;
  bool written = true;
  std::size_t done = 0;
  constexpr std::size_t kPiece = 4096;
  while (written && done < text.size()) {
    const std::size_t piece = std::min(kPiece, text.size() - done);
    const ssize_t n = ::write(file, text.data() + done, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    done += static_cast<std::size_t>(n);
    if (progress) progress(done);
  }
  // The data must be on disk before the rename makes it the hive.
  written = written && ::fsync(file) == 0;
  written = ::close(file) == 0 && written;
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  // And the rename itself must survive a power cut.
  const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

}  // namespace platform
