// The type library ORTAVANELib, written through ICreateTypeLib2 and ICreateTypeInfo.
//
// widl would compile the generated IDL, but its type library writer holds at most 512
// type descriptions, and this library has two for every class (its dual interface and its
// coclass). The automation library's own writer has no such limit and gives the same
// descriptions: a dispatch interface flagged dual, dispatchable and OLE-automation,
// derived from IDispatch, and a creatable coclass whose default interface it is.
#include <cstdio>
#include <string>

#include "platform/com.h"
#include "platform/guid.h"
#include "server/registration.h"
#include "tools/idlgen/type_library.h"

namespace {

std::wstring wide(const std::string& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0), L'\0');
  if (wideLength > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), length, out.data(), wideLength);
  return out;
}

/// Releases an interface pointer at the end of a scope.
template <class T>
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (m_pointer != nullptr) m_pointer->Release();
  }
  T* operator->() const { return m_pointer; }
  T* get() const { return m_pointer; }
  T** put() { return &m_pointer; }

 private:
  T* m_pointer = nullptr;
};

/// The failing step and its HRESULT, as one line.
class Failure {
 public:
  Failure(const char* step, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    m_text = std::string(step) + " failed (" + code + ")";
  }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

void check(HRESULT hr, const char* step) {
  if (FAILED(hr)) throw Failure(step, hr);
}

/// The automation API takes names as non-const strings it does not change.
LPOLESTR text(std::wstring& value) { return value.data(); }

void addClass(ICreateTypeLib2* library, ITypeInfo* dispatch,
              const registration::TypeLibraryClass& cls) {
  const std::wstring name = wide(std::string(cls.name));
  std::wstring interfaceName = L"I" + name;
  std::wstring interfaceHelp = interfaceName + L" Interface";
  Held<ICreateTypeInfo> created;
  check(library->CreateTypeInfo(text(interfaceName), TKIND_INTERFACE, created.put()),
        "CreateTypeInfo (interface)");
  check(created->SetGuid(cls.iid), "SetGuid (interface)");
  check(created->SetDocString(text(interfaceHelp)), "SetDocString (interface)");
  HREFTYPE base = 0;
  check(created->AddRefTypeInfo(dispatch, &base), "AddRefTypeInfo (IDispatch)");
  check(created->AddImplType(0, base), "AddImplType (IDispatch)");
  check(created->SetTypeFlags(TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE),
        "SetTypeFlags (interface)");
  check(created->LayOut(), "LayOut (interface)");
  Held<ITypeInfo> interfaceInfo;
  check(created->QueryInterface(IID_ITypeInfo, reinterpret_cast<void**>(interfaceInfo.put())),
        "QueryInterface (ITypeInfo)");

  std::wstring className = name;
  std::wstring classHelp = name + L" Class";
  Held<ICreateTypeInfo> coclass;
  check(library->CreateTypeInfo(text(className), TKIND_COCLASS, coclass.put()),
        "CreateTypeInfo (coclass)");
  check(coclass->SetGuid(cls.clsid), "SetGuid (coclass)");
  check(coclass->SetDocString(text(classHelp)), "SetDocString (coclass)");
  HREFTYPE implemented = 0;
  check(coclass->AddRefTypeInfo(interfaceInfo.get(), &implemented), "AddRefTypeInfo (interface)");
  check(coclass->AddImplType(0, implemented), "AddImplType (interface)");
  check(coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT), "SetImplTypeFlags");
  // Set last: flags set before the implemented interface is added do not all survive in
  // every implementation of the writer.
  check(coclass->SetTypeFlags(TYPEFLAG_FCANCREATE), "SetTypeFlags (coclass)");
  check(coclass->LayOut(), "LayOut (coclass)");
}

}  // namespace

bool writeTypeLibrary(const std::string& path, std::string& error) {
  try {
    std::wstring file = wide(path);
#if defined(_WIN64)
    constexpr SYSKIND kSystem = SYS_WIN64;
#else
    constexpr SYSKIND kSystem = SYS_WIN32;
#endif
    Held<ICreateTypeLib2> library;
    check(CreateTypeLib2(kSystem, file.c_str(), library.put()), "CreateTypeLib2");
    std::wstring name = wide(std::string(registration::kLibraryName));
    std::wstring help = wide(std::string(registration::kLibraryHelpText));
    check(library->SetName(text(name)), "SetName");
    check(library->SetGuid(registration::kLibraryId), "SetGuid");
    check(library->SetVersion(static_cast<WORD>(registration::kLibraryMajorVersion),
                              static_cast<WORD>(registration::kLibraryMinorVersion)),
          "SetVersion");
    check(library->SetDocString(text(help)), "SetDocString");
    check(library->SetLcid(LOCALE_NEUTRAL), "SetLcid");

    Held<ITypeLib> standard;
    check(LoadTypeLib(L"stdole2.tlb", standard.put()), "LoadTypeLib (stdole2.tlb)");
    Held<ITypeInfo> dispatch;
    check(standard->GetTypeInfoOfGuid(IID_IDispatch, dispatch.put()), "GetTypeInfoOfGuid");

    for (const registration::TypeLibraryClass& cls : registration::typeLibraryClasses())
      addClass(library.get(), dispatch.get(), cls);
    check(library->SaveAllChanges(), "SaveAllChanges");
    return true;
  } catch (const Failure& failure) {
    error = failure.text();
    return false;
  }
}
