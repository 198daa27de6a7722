// The host interfaces a correlation object implements or calls: ICorrelation, the
// correlation manager's callback and context, and the variable library ("Telvar2.dll").
// The host owns these layouts; slot numbers in comments are function-table positions,
// 0 to 2 being IUnknown's and 3 to 6 IDispatch's for dual interfaces.
#pragma once

#include "calculator/stream_packet.h"
#include "platform/com.h"
#include "platform/guid.h"

// ---------------------------------------------------------------------------------------
// Correlation manager

inline constexpr IID IID_ICorrelation = platform::parseGuid("{4916C946-256D-44C4-921E-C1CCDF9E2A66}");
inline constexpr IID IID_ICorrelationCallback =
    platform::parseGuid("{0BFE8551-E173-11D2-A62C-00A0C9DF4274}");
inline constexpr IID IID_ICorrelationContext =
    platform::parseGuid("{42E103C6-7C63-40B7-8BCA-0BAA5EB0C6DC}");

struct IVariableCollection;

/// Implemented by every correlation object (dual).
struct ICorrelation : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;               // 7
  virtual HRESULT STDMETHODCALLTYPE GetClassId(BSTR* classId) = 0;         // 8
  virtual HRESULT STDMETHODCALLTYPE GetAttributeA(int* value) = 0;         // 9
  virtual HRESULT STDMETHODCALLTYPE GetUnitType(int* unitType) = 0;        // 10
  virtual HRESULT STDMETHODCALLTYPE GetResultUnitType(int* unitType) = 0;  // 11
  virtual HRESULT STDMETHODCALLTYPE GetAttributeB(int* value) = 0;         // 12
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* callback, int key, int* cookie,
                                           IVariableCollection** results) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE Unadvise(int cookie) = 0;                   // 14
  virtual HRESULT STDMETHODCALLTYPE Calculate(int cookie) = 0;                  // 15
  virtual HRESULT STDMETHODCALLTYPE GetParameters(IVariableCollection** options) = 0;  // 16
};

struct ICorrelationContext;

struct ICorrelationCallback : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetContext(int key, ICorrelationContext** context) = 0;  // 3
};

struct ICorrelationContext : IUnknown {
  /// 3: an object answering for the stream packet.
  virtual HRESULT STDMETHODCALLTYPE GetStream(IUnknown** stream) = 0;
  /// 4: 0 when no calculation is wanted.
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(int* enabled) = 0;
};

// ---------------------------------------------------------------------------------------
// Variable library

/// File name of the host's variable library, in Windows form.
inline constexpr const char* kVariableLibraryFileName = "Telvar2.dll";

inline constexpr CLSID CLSID_VariableCollection =
    platform::parseGuid("{920F0C60-A377-11D3-818B-00A0C9DF4274}");
inline constexpr IID IID_IVariableCollection =
    platform::parseGuid("{920F0C5F-A377-11D3-818B-00A0C9DF4274}");
inline constexpr IID IID_IVariable = platform::parseGuid("{94EFB631-A378-11D3-818B-00A0C9DF4274}");
inline constexpr CLSID CLSID_NumericVariable =
    platform::parseGuid("{920F0C62-A377-11D3-818B-00A0C9DF4274}");
inline constexpr IID IID_INumericVariable =
    platform::parseGuid("{920F0C61-A377-11D3-818B-00A0C9DF4274}");
inline constexpr CLSID CLSID_NumericVectorVariable =
    platform::parseGuid("{2DAE6464-A829-11D3-8190-00A0C9DF4274}");
inline constexpr IID IID_INumericVectorVariable =
    platform::parseGuid("{2DAE6463-A829-11D3-8190-00A0C9DF4274}");
inline constexpr CLSID CLSID_EnumeratedVariable =
    platform::parseGuid("{F06FFE27-A418-11D3-818C-00A0C9DF4274}");
inline constexpr IID IID_IEnumeratedVariable =
    platform::parseGuid("{F06FFE26-A418-11D3-818C-00A0C9DF4274}");

/// Variable kinds reported by IVariable::GetKind.
enum VariableKind : int { kVariableNumeric = 0, kVariableNumericVector = 1, kVariableEnumerated = 2 };

/// A named collection of variables (dual).
struct IVariableCollection : IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Add(IUnknown* variable) = 0;                  // 7
  virtual HRESULT STDMETHODCALLTYPE Remove(BSTR taggedName) = 0;                 // 8
  virtual HRESULT STDMETHODCALLTYPE GetCount(int* count) = 0;                    // 9
  virtual HRESULT STDMETHODCALLTYPE GetItemAt(int index, IUnknown** variable) = 0;  // 10
  virtual HRESULT STDMETHODCALLTYPE Clear() = 0;                                  // 11
  virtual HRESULT STDMETHODCALLTYPE Contains(BSTR taggedName, int* found) = 0;   // 12
  /// 13: an independent copy whose GetItem finds variables of the same names.
  virtual HRESULT STDMETHODCALLTYPE Clone(IVariableCollection** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetName(BSTR* name) = 0;                     // 14
  virtual HRESULT STDMETHODCALLTYPE SetName(BSTR name) = 0;                      // 15
  virtual HRESULT STDMETHODCALLTYPE IndexOf(BSTR taggedName, int* index) = 0;    // 16
  virtual HRESULT STDMETHODCALLTYPE GetItem(BSTR taggedName, IUnknown** variable) = 0;  // 17
};

/// Head of every variable.
struct IVariable : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTaggedName(BSTR* name) = 0;     // 3
  virtual HRESULT STDMETHODCALLTYPE SetTaggedName(BSTR name) = 0;      // 4
  virtual HRESULT STDMETHODCALLTYPE GetDisplayName(BSTR* name) = 0;    // 5
  virtual HRESULT STDMETHODCALLTYPE SetDisplayName(BSTR name) = 0;     // 6
  virtual HRESULT STDMETHODCALLTYPE GetUnitType(int* unitType) = 0;    // 7
  virtual HRESULT STDMETHODCALLTYPE SetUnitType(int unitType) = 0;     // 8, -1 for none
  virtual HRESULT STDMETHODCALLTYPE GetKind(int* kind) = 0;            // 9, a VariableKind
  virtual HRESULT STDMETHODCALLTYPE GetReadOnly(int* readOnly) = 0;    // 10
  virtual HRESULT STDMETHODCALLTYPE SetReadOnly(int readOnly) = 0;     // 11
  virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* text) = 0;    // 12
  virtual HRESULT STDMETHODCALLTYPE SetDescription(BSTR text) = 0;     // 13
  /// 14: an independent copy of this variable (same kind, names, unit and values).
  virtual HRESULT STDMETHODCALLTYPE CloneVariable(IUnknown** copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsEmpty(int* empty) = 0;           // 15
};

struct INumericVariable : IVariable {
  virtual HRESULT STDMETHODCALLTYPE GetValue(double* value) = 0;  // 16
  virtual HRESULT STDMETHODCALLTYPE SetValue(double value) = 0;   // 17
};

struct INumericVectorVariable : IVariable {
  virtual HRESULT STDMETHODCALLTYPE GetValue(int index, double* value) = 0;  // 16
  /// 17: grows the vector as needed; new entries are -32767.
  virtual HRESULT STDMETHODCALLTYPE SetValue(int index, double value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSize(int* size) = 0;                  // 18
  virtual HRESULT STDMETHODCALLTYPE SetSize(int size) = 0;                   // 19
};

struct IEnumeratedVariable : IVariable {
  virtual HRESULT STDMETHODCALLTYPE SetValue(int index, int selection) = 0;    // 16
  virtual HRESULT STDMETHODCALLTYPE GetValue(int index, int* selection) = 0;   // 17
  virtual HRESULT STDMETHODCALLTYPE GetValueCount(int* count) = 0;             // 18
  virtual HRESULT STDMETHODCALLTYPE GetEnumCount(int* count) = 0;              // 19
  virtual HRESULT STDMETHODCALLTYPE SetValueCount(int count) = 0;              // 20
  /// 21: sets the selection of every value (value 0 for a single-valued variable).
  virtual HRESULT STDMETHODCALLTYPE SetSelection(int selection) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnumText(int index, BSTR text) = 0;     // 22
  virtual HRESULT STDMETHODCALLTYPE GetEnumText(int index, BSTR* text) = 0;    // 23
};
