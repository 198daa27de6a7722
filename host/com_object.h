// ComObject: IUnknown for the host's own small COM objects (the variable library's objects
// and class factories, the correlation manager's callbacks and contexts). They live in one
// apartment, so a plain counter holds their references; each module counts its live objects
// through a base of its own.
#pragma once

#include "platform/com.h"

namespace host {

/// IUnknown of `Derived`, which implements `Interface` and hands it out for IUnknown and for
/// each interface id of `kIids`. `LiveCount` is an empty base whose construction and
/// destruction note the object among its module's live objects.
///
/// A new object holds one reference, its creator's; the last Release deletes it as `Derived`.
/// No virtual function is added, so the function table is exactly `Interface`'s. Copies are
/// new objects: a derived class that allows them constructs this base afresh.
template <class Derived, class Interface, class LiveCount, const IID&... kIids>
class ComObject : public Interface, private LiveCount {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || ((riid == kIids) || ...)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_references;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 protected:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  ~ComObject() = default;

 private:
  ULONG m_references = 1;  // the creator's
};

}  // namespace host
