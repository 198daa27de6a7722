// The task allocator, BSTRs and StringFromCLSID outside Windows.
//
// Every module (server, variable library, executables) links its own copy of this file, so
// everything rests on the C heap: a block or string allocated in one module can be freed
// in another, as COM's shared allocator allows on Windows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/guid.h"

namespace {

/// Bytes before the characters of a BSTR: the byte length, as a 32-bit count.
constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

/// The longest string whose byte length, prefix and terminator still fit the 32-bit count.
constexpr std::size_t kMaxBstrLength =
    (UINT32_MAX - kPrefixBytes - sizeof(OLECHAR)) / sizeof(OLECHAR);

std::uint32_t* prefixOf(BSTR text) { return reinterpret_cast<std::uint32_t*>(text) - 1; }

}  // namespace

extern "C" {

void* CoTaskMemAlloc(std::size_t bytes) {
  // A zero-byte request still yields a distinct block that can be freed.
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* CoTaskMemRealloc(void* block, std::size_t bytes) {
  if (block == nullptr) return CoTaskMemAlloc(bytes);
  if (bytes == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, bytes);
}

void CoTaskMemFree(void* block) { std::free(block); }

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  if (length > kMaxBstrLength) return nullptr;
  std::size_t charBytes = std::size_t{length} * sizeof(OLECHAR);
  // malloc's alignment keeps the characters after the 4-byte prefix aligned for char16_t.
  void* block = std::malloc(kPrefixBytes + charBytes + sizeof(OLECHAR));
  if (block == nullptr) return nullptr;
  auto* prefix = static_cast<std::uint32_t*>(block);
  *prefix = static_cast<std::uint32_t>(charBytes);
  auto* chars = reinterpret_cast<OLECHAR*>(prefix + 1);
  if (text != nullptr)
    std::memcpy(chars, text, charBytes);
  else
    std::memset(chars, 0, charBytes);
  chars[length] = 0;
  return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  std::size_t length = 0;
  while (text[length] != 0) ++length;
  if (length > kMaxBstrLength) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(prefixOf(text));
}

UINT SysStringLen(BSTR text) {
  return text == nullptr ? 0 : static_cast<UINT>(*prefixOf(text) / sizeof(OLECHAR));
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (text == nullptr) return E_INVALIDARG;
  std::string narrow = platform::formatGuid(clsid);
  auto* wide = static_cast<OLECHAR*>(CoTaskMemAlloc((narrow.size() + 1) * sizeof(OLECHAR)));
  if (wide == nullptr) {
    *text = nullptr;
    return E_OUTOFMEMORY;
  }
  for (std::size_t i = 0; i < narrow.size(); ++i) wide[i] = static_cast<OLECHAR>(narrow[i]);
  wide[narrow.size()] = 0;
  *text = wide;
  return S_OK;
}

}  // extern "C"
