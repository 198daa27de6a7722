#include "server/registration.h"

#include <utility>

namespace registration {

namespace {

// One template for every class, filled from its catalogue row. The ProgID keys and the
// class's key under CLSID belong to the class alone (ForceRemove: replaced on register,
// removed with all their subkeys on unregister); CLSID itself is shared.
constexpr std::string_view kClassScriptTemplate = R"(HKCR
{
    ForceRemove %VERSIONED_PROGID% = s '%VERSIONED_DESCRIPTION%'
    {
        CLSID = s '%CLSID%'
    }
    ForceRemove %PROGID% = s '%DESCRIPTION%'
    {
        CLSID = s '%CLSID%'
        CurVer = s '%VERSIONED_PROGID%'
    }
    NoRemove CLSID
    {
        ForceRemove %CLSID% = s '%DESCRIPTION%'
        {
            ProgID = s '%VERSIONED_PROGID%'
            VersionIndependentProgID = s '%PROGID%'
            ForceRemove Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '%LIBID%'
        }
    }
}
)";

// What RegisterTypeLib writes for a 64-bit library: the version key under TypeLib and,
// for each dual interface, its Interface key pointing at the automation marshaller.
// The library's own key is shared with any other version of it.
constexpr std::string_view kTypeLibraryTemplate = R"(HKCR
{
    NoRemove TypeLib
    {
        %LIBID%
        {
            ForceRemove %VERSION% = s '%HELPTEXT%'
            {
                0
                {
                    win64 = s '%MODULE%'
                }
                FLAGS = s '0'
                HELPDIR = s '%MODULEDIR%'
            }
        }
    }
    NoRemove Interface
    {
%INTERFACES%    }
}
)";

constexpr std::string_view kInterfaceTemplate = R"(        ForceRemove %IID% = s 'I%NAME%'
        {
            ProxyStubClsid = s '%MARSHALLER%'
            ProxyStubClsid32 = s '%MARSHALLER%'
            TypeLib = s '%LIBID%'
            {
                val Version = s '%VERSION%'
            }
        }
)";

/// The automation marshaller that serves every dual interface.
constexpr std::string_view kAutomationMarshaller = "{00020424-0000-0000-C000-000000000046}";

constexpr int kFirstScriptResourceId = 1000;

static_assert(std::string_view(kTypeLibraryVersionText) == "1.0" && kLibraryMajorVersion == 1 &&
                  kLibraryMinorVersion == 0,
              "the type library's version is written in two places");

using Fields = std::vector<std::pair<std::string_view, std::string>>;

/// `pattern` with each "%FIELD%" of `fields` replaced; other parameters are left in place.
std::string fill(std::string_view pattern, const Fields& fields) {
  std::string out;
  std::size_t position = 0;
  while (position < pattern.size()) {
    const std::size_t start = pattern.find('%', position);
    if (start == std::string_view::npos) break;
    const std::size_t end = pattern.find('%', start + 1);
    if (end == std::string_view::npos) break;
    const std::string_view name = pattern.substr(start + 1, end - start - 1);
    const std::string* value = nullptr;
    for (const auto& field : fields)
      if (field.first == name) value = &field.second;
    out += pattern.substr(position, start - position);
    if (value != nullptr) {
      out += *value;
      position = end + 1;
    } else {
      out += pattern.substr(start, end - start);  // keep "%NAME", resume at its closing '%'
      position = end;
    }
  }
  out += pattern.substr(position);
  return out;
}

/// Text for inside single quotes: a quote is written twice.
std::string quotable(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string versionText() {
  return std::to_string(kLibraryMajorVersion) + "." + std::to_string(kLibraryMinorVersion);
}

std::string libraryIdText() { return platform::formatGuid(kLibraryId); }

std::string scriptFor(std::string_view progIdStem, std::string_view description,
                      std::string_view versionedDescription, const GUID& clsid) {
  const std::string progId = "Ortavane." + std::string(progIdStem);
  return fill(kClassScriptTemplate, {{"PROGID", progId},
                                     {"VERSIONED_PROGID", progId + ".1"},
                                     {"DESCRIPTION", quotable(description)},
                                     {"VERSIONED_DESCRIPTION", quotable(versionedDescription)},
                                     {"CLSID", platform::formatGuid(clsid)},
                                     {"LIBID", libraryIdText()}});
}

/// Registry-form GUID without braces, as IDL writes it.
std::string idlGuid(const GUID& guid) {
  const std::string text = platform::formatGuid(guid);
  return text.substr(1, text.size() - 2);
}

void appendIdlClass(std::string& out, std::string_view name, const GUID& clsid, const GUID& iid) {
  const std::string className(name);
  out += "    [\n        object,\n        uuid(" + idlGuid(iid) +
         "),\n        dual,\n        oleautomation,\n        helpstring(\"I" + className +
         " Interface\"),\n        pointer_default(unique)\n    ]\n    interface I" + className +
         " : IDispatch\n    {\n    };\n\n";
  out += "    [\n        uuid(" + idlGuid(clsid) + "),\n        helpstring(\"" + className +
         " Class\")\n    ]\n    coclass " + className + "\n    {\n        [default] interface I" +
         className + ";\n    };\n\n";
}

std::string directoryOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  if (separator == std::string::npos) return {};
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

}  // namespace

std::string classScript(const CorrelationClass& cls) {
  return scriptFor(cls.progIdStem, cls.description, cls.versionedProgIdDescription, cls.clsid);
}

bool keepsScript(const catalogue::TypeLibraryOnlyClass& cls) {
  // An unfinished class whose script stayed in the module; nothing runs it.
  return cls.name == "AnilineByWt";
}

std::string typeLibraryOnlyScript(const catalogue::TypeLibraryOnlyClass& cls) {
  const std::string description = std::string(cls.name) + " Class";
  return scriptFor(cls.name, description, description, cls.clsid);
}

int scriptResourceId(std::size_t catalogueIndex) {
  return kFirstScriptResourceId + static_cast<int>(catalogueIndex);
}

int scriptResourceId(const CorrelationClass& cls) {
  const auto all = catalogue::classes();
  return scriptResourceId(static_cast<std::size_t>(&cls - all.data()));
}

std::vector<TypeLibraryClass> typeLibraryClasses() {
  std::vector<TypeLibraryClass> classes;
  for (const CorrelationClass& cls : catalogue::classes())
    if (cls.served()) classes.push_back({cls.name, cls.clsid, cls.iid});
  for (const catalogue::TypeLibraryOnlyClass& only : catalogue::typeLibraryOnly())
    classes.push_back({only.name, only.clsid, only.iid});
  return classes;
}

std::string typeLibraryIdl() {
  const std::string version = versionText();
  std::string out =
      "// ORTAVANELib, generated from the correlation catalogue by ortavane_idlgen.\n"
      "import \"oaidl.idl\";\nimport \"ocidl.idl\";\n\n[\n    uuid(" +
      idlGuid(kLibraryId) + "),\n    version(" + version + "),\n    helpstring(\"" +
      std::string(kLibraryHelpText) + "\")\n]\nlibrary " + std::string(kLibraryName) +
      "\n{\n    importlib(\"stdole2.tlb\");\n\n";
  for (const TypeLibraryClass& cls : typeLibraryClasses())
    appendIdlClass(out, cls.name, cls.clsid, cls.iid);
  out += "};\n";
  return out;
}

std::string typeLibraryScript() {
  const std::string version = versionText();
  const std::string libraryId = libraryIdText();
  std::string interfaces;
  auto addInterface = [&](std::string_view name, const GUID& iid) {
    interfaces += fill(kInterfaceTemplate, {{"IID", platform::formatGuid(iid)},
                                            {"NAME", std::string(name)},
                                            {"MARSHALLER", std::string(kAutomationMarshaller)},
                                            {"LIBID", libraryId},
                                            {"VERSION", version}});
  };
  for (const TypeLibraryClass& cls : typeLibraryClasses()) addInterface(cls.name, cls.iid);
  return fill(kTypeLibraryTemplate, {{"LIBID", libraryId},
                                     {"VERSION", version},
                                     {"HELPTEXT", quotable(kLibraryHelpText)},
                                     {"INTERFACES", interfaces}});
}

HRESULT updateRegistry(std::span<const CorrelationClass* const> objectMap, registrar::Mode mode,
                       const ScriptRunner& runScript, const TypeLibraryRunner& runTypeLibrary) {
  for (const CorrelationClass* cls : objectMap) {
    if (cls == nullptr || !cls->served()) continue;
    const HRESULT hr = runScript(*cls, mode);
    if (FAILED(hr)) return hr;
  }
  return runTypeLibrary(mode);
}

ScriptRunner generatedScriptRunner(platform::Registry& registry, std::string modulePath) {
  return [&registry, modulePath = std::move(modulePath)](const CorrelationClass& cls,
                                                         registrar::Mode mode) {
    const registrar::Replacements replacements{{std::string(kModuleParameter), modulePath}};
    return registrar::runScript(classScript(cls), replacements, mode, registry);
  };
}

TypeLibraryRunner typeLibraryScriptRunner(platform::Registry& registry, std::string modulePath) {
  return [&registry, modulePath = std::move(modulePath)](registrar::Mode mode) {
    const registrar::Replacements replacements{
        {std::string(kModuleParameter), modulePath},
        {std::string(kModuleDirectoryParameter), directoryOf(modulePath)}};
    return registrar::runScript(typeLibraryScript(), replacements, mode, registry);
  };
}

}  // namespace registration
