// The one correlation object shared by every correlation class: a COM object exposing its
// class's dual interface I<Name> and the host's ICorrelation, parameterised by the class's
// catalogue row. Options belong to the object; results belong to each connection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "correlations/correlation_class.h"
#include "correlations/host_interfaces.h"

/// One Advise: the host's key and callback, and the connection's own results.
class CConnectionInfo {
 public:
  CConnectionInfo() = default;
  virtual ~CConnectionInfo();
  CConnectionInfo(const CConnectionInfo&) = delete;
  CConnectionInfo& operator=(const CConnectionInfo&) = delete;

  int key = -1;
  int cookie = -1;                          ///< 1-based position among the connections
  IVariableCollection* results = nullptr;   ///< owned
  ICorrelationCallback* callback = nullptr; ///< owned
};

class CCorrelation final : public ICorrelation {
 public:
  /// Creates an object of `cls` with its variables and returns interface `iid`. Fails
  /// with the setup's HRESULT (the object is then destroyed). With an `outer` object the
  /// new one is aggregated: only IID_IUnknown may be asked for, and it is the inner,
  /// non-delegating IUnknown.
  static HRESULT create(const CorrelationClass& cls, IUnknown* outer, REFIID iid, void** object);

  /// Correlation objects alive in this module (the module may unload only at zero).
  static long liveObjects();

  // IUnknown: delegates to the controlling unknown (the outer object when aggregated)
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch: the class interfaces have no members of their own.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argError) override;
  // ICorrelation
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override;
  HRESULT STDMETHODCALLTYPE GetClassId(BSTR* classId) override;
  HRESULT STDMETHODCALLTYPE GetAttributeA(int* value) override;
  HRESULT STDMETHODCALLTYPE GetUnitType(int* unitType) override;
  HRESULT STDMETHODCALLTYPE GetResultUnitType(int* unitType) override;
  HRESULT STDMETHODCALLTYPE GetAttributeB(int* value) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* callback, int key, int* cookie,
                                   IVariableCollection** results) override;
  HRESULT STDMETHODCALLTYPE Unadvise(int cookie) override;
  HRESULT STDMETHODCALLTYPE Calculate(int cookie) override;
  HRESULT STDMETHODCALLTYPE GetParameters(IVariableCollection** options) override;

 private:
  /// The object's own IUnknown, which owns its lifetime whether aggregated or not.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(CCorrelation& owner) : m_owner(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

   private:
    CCorrelation& m_owner;
  };

  CCorrelation(const CorrelationClass& cls, IUnknown* outer);
  ~CCorrelation();
  CCorrelation(const CCorrelation&) = delete;
  CCorrelation& operator=(const CCorrelation&) = delete;

  /// Builds the results template, the options collection and the option variables.
  HRESULT setupVariables();
  CConnectionInfo* findConnection(int cookie);

  const CorrelationClass& m_class;
  ULONG m_refCount = 0;
  InnerUnknown m_inner{*this};
  IUnknown* m_controlling;  ///< the outer object, or m_inner
  std::string m_classIdText;
  std::string m_name;
  std::vector<std::unique_ptr<CConnectionInfo>> m_connections;
  int m_attributeA = 0;
  int m_unitType = -1;
  int m_attributeB = 0;
  IVariableCollection* m_resultsTemplate = nullptr;
  IVariableCollection* m_options = nullptr;
  INumericVectorVariable* m_resultVector = nullptr;
  std::vector<IUnknown*> m_optionVariables;  ///< in creation order
};
