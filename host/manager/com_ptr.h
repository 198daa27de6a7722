// ComPtr: one counted reference to a COM interface, held for the lifetime of a scope or an
// owner. The host side keeps every interface it obtains in one of these, so that each early
// return and each exception releases exactly what was taken.
#pragma once

#include <utility>

#include "platform/com.h"

namespace host {

/// Owns one reference to `T` (an IUnknown-derived interface).
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}  // NOLINT: a null pointer converts implicitly
  /// Takes over a reference the caller already owns (an out-parameter's, a new object's).
  static ComPtr attach(T* pointer) {
    ComPtr result;
    result.m_pointer = pointer;
    return result;
  }
  /// Adds a reference of its own to `pointer`.
  static ComPtr share(T* pointer) {
    if (pointer) pointer->AddRef();
    return attach(pointer);
  }

  ComPtr(const ComPtr& other) : m_pointer(other.m_pointer) {
    if (m_pointer) m_pointer->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(m_pointer, other.m_pointer);
    return *this;
  }
  ~ComPtr() { reset(); }

  void reset() {
    if (T* old = std::exchange(m_pointer, nullptr)) old->Release();
  }
  /// Gives up ownership without releasing.
  T* detach() { return std::exchange(m_pointer, nullptr); }

  T* get() const { return m_pointer; }
  T* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }

  /// Releases what is held and returns the slot for an out-parameter to fill.
  T** put() {
    reset();
    return &m_pointer;
  }
  /// The same slot typed as void**, for QueryInterface and CreateInstance.
  void** putVoid() { return reinterpret_cast<void**>(put()); }

  /// Asks for interface `U` under `iid`; null when the object does not answer for it.
  template <class U>
  ComPtr<U> query(REFIID iid) const {
    ComPtr<U> result;
    // A failed QueryInterface leaves null by rule; never release what it may have left.
    if (m_pointer && FAILED(m_pointer->QueryInterface(iid, result.putVoid()))) result.detach();
    return result;
  }

 private:
  T* m_pointer = nullptr;
};

}  // namespace host
