#include "correlations/correlation_object.h"

#include "calculator/property_calculator.h"
#include "correlations/com_release.h"
#include "correlations/correlation_run.h"
#include "correlations/variables.h"
#include "platform/guid.h"
#include "platform/text.h"

namespace {

long g_liveObjects = 0;  // apartment-threaded: plain counter
constexpr int kPhaseValuesUnitType = -1;

/// Creates a host variable of `clsid`, asking for `iid`, and gives it its tagged name and
/// unit type and its definition from the document.
HRESULT createNamedVariable(REFCLSID clsid, REFIID iid, std::string_view taggedName,
                            int unitType, IUnknown** variable) {
  *variable = nullptr;
  IVariable* created = nullptr;
  if (FAILED(createHostVariable(clsid, iid, reinterpret_cast<void**>(&created))) ||
      created == nullptr)
    return E_FAIL;
  // Every variable interface starts with IVariable's table, so the pointer serves as one.
  if (FAILED(created->SetTaggedName(platform::ScopedBstr(taggedName).get())) ||
      FAILED(created->SetUnitType(unitType)) || !loadVariableDefinition(taggedName, created)) {
    created->Release();
    return E_FAIL;
  }
  *variable = created;
  return S_OK;
}

}  // namespace

CConnectionInfo::~CConnectionInfo() {
  releaseIf(callback);
  releaseIf(results);
}

long CCorrelation::liveObjects() { return g_liveObjects; }

CCorrelation::CCorrelation(const CorrelationClass& cls, IUnknown* outer)
    : m_class(cls),
      m_controlling(outer != nullptr ? outer : static_cast<IUnknown*>(&m_inner)),
      m_classIdText(platform::formatGuid(cls.clsid)), m_name(cls.nameText) {
  ++g_liveObjects;
}

CCorrelation::~CCorrelation() {
  releaseIf(m_options);
  for (IUnknown*& option : m_optionVariables) releaseIf(option);
  releaseIf(m_resultsTemplate);
  releaseIf(m_resultVector);
  m_connections.clear();
  --g_liveObjects;
}

HRESULT CCorrelation::create(const CorrelationClass& cls, IUnknown* outer, REFIID iid,
                             void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An aggregating outer object must hold the inner IUnknown, nothing else.
  if (outer != nullptr && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
  auto* correlation = new (std::nothrow) CCorrelation(cls, outer);
  if (correlation == nullptr) return E_OUTOFMEMORY;
  IUnknown& inner = correlation->m_inner;
  inner.AddRef();
  HRESULT hr = correlation->setupVariables();
  if (SUCCEEDED(hr)) hr = inner.QueryInterface(iid, object);
  inner.Release();
  return hr;
}

HRESULT CCorrelation::setupVariables() {
  const VariableSet& set = *m_class.variables;
  if (FAILED(createHostVariable(CLSID_VariableCollection, IID_IVariableCollection,
                                reinterpret_cast<void**>(&m_options))) ||
      FAILED(createHostVariable(CLSID_VariableCollection, IID_IVariableCollection,
                                reinterpret_cast<void**>(&m_resultsTemplate))))
    return E_FAIL;

  IUnknown* vector = nullptr;
  if (FAILED(createNamedVariable(CLSID_NumericVectorVariable, IID_INumericVectorVariable,
                                 "Phase_Values", kPhaseValuesUnitType, &vector)))
    return E_FAIL;
  m_resultVector = static_cast<INumericVectorVariable*>(static_cast<IVariable*>(vector));
  if (set.tableVectors) {
    // The D86 table travels with the results, so every connection gets its own copy.
    for (const char* table : {"Table_XValues", "Table_YValues"}) {
      INumericVectorVariable* tableVector = nullptr;
      if (FAILED(createHostVariable(CLSID_NumericVectorVariable, IID_INumericVectorVariable,
                                    reinterpret_cast<void**>(&tableVector))))
        return E_FAIL;
      const HRESULT named = tableVector->SetTaggedName(platform::ScopedBstr(table).get());
      const HRESULT added = SUCCEEDED(named) ? m_resultsTemplate->Add(tableVector) : E_FAIL;
      tableVector->Release();
      if (FAILED(added)) return E_FAIL;
    }
  }
  if (FAILED(m_resultsTemplate->Add(m_resultVector))) return E_FAIL;

  m_unitType = set.resultUnitType;
  m_attributeB = set.attributeB;

  for (const OptionSpec& option : set.options) {
    IUnknown* variable = nullptr;
    const bool numeric = option.kind == OptionKind::Numeric;
    if (FAILED(createNamedVariable(numeric ? CLSID_NumericVariable : CLSID_EnumeratedVariable,
                                   numeric ? IID_INumericVariable : IID_IVariable,
                                   option.taggedName, option.unitType, &variable)))
      return E_FAIL;
    m_optionVariables.push_back(variable);
    if (FAILED(m_options->Add(variable))) return E_FAIL;
  }

  // Defaults; these calls are not checked.
  for (std::size_t i = 0; i < set.options.size(); ++i) {
    const OptionSpec& option = set.options[i];
    if (option.kind == OptionKind::Numeric) {
      INumericVariable* numeric = nullptr;
      if (SUCCEEDED(m_optionVariables[i]->QueryInterface(IID_INumericVariable,
                                                         reinterpret_cast<void**>(&numeric)))) {
        numeric->SetValue(option.defaultValue);
        numeric->Release();
      }
    } else if (option.initialSelection != 0) {
      IEnumeratedVariable* enumerated = nullptr;
      if (SUCCEEDED(m_optionVariables[i]->QueryInterface(
              IID_IEnumeratedVariable, reinterpret_cast<void**>(&enumerated)))) {
        enumerated->SetSelection(option.initialSelection);
        enumerated->Release();
      }
    }
  }
  return S_OK;
}

// ---------------------------------------------------------------------------------------
// IUnknown

HRESULT CCorrelation::InnerUnknown::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (IsEqualIID(iid, IID_IUnknown)) {
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  // I<Name> has no members beyond IDispatch, so the ICorrelation table answers for it too.
  if (IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, IID_ICorrelation) ||
      IsEqualIID(iid, m_owner.m_class.iid)) {
    *object = static_cast<ICorrelation*>(&m_owner);
    m_owner.AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

ULONG CCorrelation::InnerUnknown::AddRef() { return ++m_owner.m_refCount; }

ULONG CCorrelation::InnerUnknown::Release() {
  const ULONG remaining = --m_owner.m_refCount;
  if (remaining == 0) delete &m_owner;
  return remaining;
}

HRESULT CCorrelation::QueryInterface(REFIID iid, void** object) {
  return m_controlling->QueryInterface(iid, object);
}

ULONG CCorrelation::AddRef() { return m_controlling->AddRef(); }

ULONG CCorrelation::Release() { return m_controlling->Release(); }

// ---------------------------------------------------------------------------------------
// IDispatch

HRESULT CCorrelation::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}
HRESULT CCorrelation::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT CCorrelation::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
  return DISP_E_UNKNOWNNAME;
}
HRESULT CCorrelation::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                             UINT*) {
  return E_NOTIMPL;
}

// ---------------------------------------------------------------------------------------
// ICorrelation

HRESULT CCorrelation::GetName(BSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = platform::allocBstr(m_name);
  return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCorrelation::GetClassId(BSTR* classId) {
  if (classId == nullptr) return E_POINTER;
  *classId = platform::allocBstr(m_classIdText);
  return *classId != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CCorrelation::GetAttributeA(int* value) {
  if (value == nullptr) return E_POINTER;
  *value = m_attributeA;
  return S_OK;
}

HRESULT CCorrelation::GetUnitType(int* unitType) {
  if (unitType == nullptr) return E_POINTER;
  *unitType = m_unitType;
  return S_OK;
}

HRESULT CCorrelation::GetResultUnitType(int* unitType) { return GetUnitType(unitType); }

HRESULT CCorrelation::GetAttributeB(int* value) {
  if (value == nullptr) return E_POINTER;
  *value = m_attributeB;
  return S_OK;
}

HRESULT CCorrelation::Advise(IUnknown* callback, int key, int* cookie,
                             IVariableCollection** results) {
  if (callback == nullptr || cookie == nullptr || results == nullptr)
    return CONNECT_E_NOCONNECTION;
  callback->AddRef();
  ICorrelationCallback* correlationCallback = nullptr;
  const HRESULT asked = callback->QueryInterface(IID_ICorrelationCallback,
                                                 reinterpret_cast<void**>(&correlationCallback));
  callback->Release();
  if (FAILED(asked) || correlationCallback == nullptr) return CONNECT_E_NOCONNECTION;

  *results = nullptr;
  if (m_resultsTemplate != nullptr && FAILED(m_resultsTemplate->Clone(results))) {
    correlationCallback->Release();
    *results = nullptr;
    return CONNECT_E_NOCONNECTION;
  }

  auto record = std::make_unique<CConnectionInfo>();
  record->key = key;
  record->cookie = static_cast<int>(m_connections.size()) + 1;
  record->callback = correlationCallback;
  // The record takes over the clone's reference; a host that keeps the collection it was
  // handed adds its own.
  record->results = *results;
  *cookie = record->cookie;
  m_connections.push_back(std::move(record));
  return S_OK;
}

CConnectionInfo* CCorrelation::findConnection(int cookie) {
  for (auto& connection : m_connections)
    if (connection->cookie == cookie) return connection.get();
  return nullptr;
}

HRESULT CCorrelation::Unadvise(int cookie) {
  for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
    if ((*it)->cookie != cookie) continue;
    it = m_connections.erase(it);
    // Cookies stay equal to positions: every later connection moves up one.
    for (; it != m_connections.end(); ++it) --(*it)->cookie;
    return S_OK;
  }
  return CONNECT_E_CANNOTCONNECT;
}

HRESULT CCorrelation::Calculate(int cookie) {
  CConnectionInfo* connection = findConnection(cookie);
  if (connection == nullptr) return CONNECT_E_CANNOTCONNECT;

  ICorrelationContext* context = nullptr;
  HRESULT hr = connection->callback->GetContext(connection->key, &context);
  if (FAILED(hr)) return hr;
  if (context == nullptr) return E_FAIL;

  int enabled = 1;
  context->GetEnabled(&enabled);  // a failed call leaves 1: calculate
  if (enabled == 0) {
    context->Release();
    return S_OK;
  }

  IUnknown* stream = nullptr;
  hr = context->GetStream(&stream);
  if (FAILED(hr)) {
    context->Release();
    return hr;
  }
  IStandardStreamPacket* packet = nullptr;
  if (stream != nullptr) {
    stream->QueryInterface(IID_IStandardStreamPacket, reinterpret_cast<void**>(&packet));
    stream->Release();
  }
  CPropertyCalculator* engine = CPropertyCalculator::getPropertyCalculator();
  if (connection->results == nullptr || packet == nullptr || engine == nullptr) {
    releaseIf(packet);
    context->Release();
    return E_FAIL;
  }

  engine->setPacket(packet);
  IUnknown* item = nullptr;
  if (FAILED(connection->results->GetItem(platform::ScopedBstr("Phase_Values").get(), &item)) ||
      item == nullptr) {
    context->Release();
    engine->releasePacket();
    packet->Release();
    return E_FAIL;
  }
  INumericVectorVariable* phaseValues = nullptr;
  item->QueryInterface(IID_INumericVectorVariable, reinterpret_cast<void**>(&phaseValues));
  item->Release();

  hr = S_OK;
  if (phaseValues != nullptr) {
    CorrelationRun run(*engine, phaseValues, m_optionVariables, connection->results);
    hr = m_class.compute != nullptr ? m_class.compute(m_class, run) : E_FAIL;
    // A computation never leaves the engine locked for the next one.
    engine->setDataLock(0);
    phaseValues->Release();
  }
  engine->releasePacket();
  packet->Release();
  context->Release();
  return FAILED(hr) ? E_FAIL : S_OK;
}

HRESULT CCorrelation::GetParameters(IVariableCollection** options) {
  if (options == nullptr) return E_POINTER;
  *options = m_options;
  if (m_options != nullptr) m_options->AddRef();
  return S_OK;
}
