#include "correlations/variables.h"

#include <string>

#include "correlations/com_release.h"
#include "platform/module.h"
#include "platform/text.h"
#include "platform/xml_document.h"

#if defined(_WIN32)

namespace {

/// Resource 201 of type 23 (RT_HTML) of the server module holds the document.
constexpr int kDefinitionsResourceId = 201;
constexpr int kDefinitionsResourceType = 23;

/// Any address inside this module, to ask the loader which module that is.
const char kAddressInThisModule = 0;

}  // namespace

std::string_view variableDefinitionsText() {
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&kAddressInThisModule), &self))
    return {};
  HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(kDefinitionsResourceId),
                                 MAKEINTRESOURCEW(kDefinitionsResourceType));
  HGLOBAL loaded = resource != nullptr ? LoadResource(self, resource) : nullptr;
  const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (text == nullptr) return {};
  // A resource stays mapped for as long as the module is loaded; its text is not
  // terminated, so it is cut to the resource's size.
  return {static_cast<const char*>(text), SizeofResource(self, resource)};
}

#else

std::string_view embeddedVariableDefinitions();  // generated from variable_definitions.xml

std::string_view variableDefinitionsText() { return embeddedVariableDefinitions(); }

#endif

namespace {

/// The variable library stays loaded for the life of the process once found: the host's
/// variables it made may outlive any one correlation object.
DllGetClassObjectFn variableLibraryEntry() {
  static DllGetClassObjectFn entry = [] {
    HMODULE module = platform::loadTrustedModule(kVariableLibraryFileName);
    if (module == nullptr) return DllGetClassObjectFn{};
    return reinterpret_cast<DllGetClassObjectFn>(
        platform::moduleSymbol(module, kDllGetClassObjectName));
  }();
  return entry;
}

}  // namespace

HRESULT createHostVariable(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_FAIL;
  *object = nullptr;
  DllGetClassObjectFn entry = variableLibraryEntry();
  if (entry == nullptr) return E_FAIL;
  IClassFactory* factory = nullptr;
  if (FAILED(entry(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
      factory == nullptr)
    return E_FAIL;
  IUnknown* unknown = nullptr;
  HRESULT hr = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unknown));
  factory->Release();
  if (FAILED(hr) || unknown == nullptr) return E_FAIL;
  hr = unknown->QueryInterface(iid, object);
  unknown->Release();
  if (FAILED(hr) || *object == nullptr) {
    *object = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

bool loadVariableDefinition(std::string_view taggedName, IUnknown* variable) {
  if (variable == nullptr) return false;
  auto document = platform::XmlDocument::create();
  if (!document) return false;
  // The document is parsed anew for every variable; this only happens at object creation.
  if (!document->loadXml(variableDefinitionsText())) return true;
  const std::string path =
      "VariableDefinitions/Variable[@TaggedName=\"" + std::string(taggedName) + "\"]";
  auto node = document->selectSingleNode(path);
  if (!node) return true;

  auto attribute = [&](const char* name) {
    auto found = node->selectSingleNode(name);
    return found ? found->text() : std::string();
  };
  const std::string displayName = attribute("@DisplayName");
  const std::string definedName = attribute("@TaggedName");
  const std::string type = attribute("@Type");

  IVariable* head = nullptr;
  if (SUCCEEDED(variable->QueryInterface(IID_IVariable, reinterpret_cast<void**>(&head))) &&
      head != nullptr) {
    if (!displayName.empty()) head->SetDisplayName(platform::ScopedBstr(displayName).get());
    if (!definedName.empty()) head->SetTaggedName(platform::ScopedBstr(definedName).get());
    releaseIf(head);
  }

  IEnumeratedVariable* enumerated = nullptr;
  if (type == "Enum" &&
      SUCCEEDED(variable->QueryInterface(IID_IEnumeratedVariable,
                                         reinterpret_cast<void**>(&enumerated))) &&
      enumerated != nullptr) {
    const auto choices = node->selectNodes("EnumValue");
    enumerated->SetValueCount(1);
    enumerated->SetSelection(0);
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (FAILED(enumerated->SetEnumText(static_cast<int>(i),
                                         platform::ScopedBstr(choices[i].text()).get())))
        break;
    }
    releaseIf(enumerated);
  }
  return true;
}
