// The variable library module, loaded at run time the way a correlation object loads it:
// by bare file name from the trusted directories, DllGetClassObject, IClassFactory,
// CreateInstance for IUnknown, then QueryInterface. Every test ends with no object of the
// module left alive.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "correlations/host_interfaces.h"
#include "host/manager/com_ptr.h"
#include "platform/module.h"
#include "platform/text.h"

namespace {

using host::ComPtr;

/// The canonical IUnknown pointer of an object, for identity comparisons.
template <class T>
IUnknown* identityOf(const ComPtr<T>& object) {
  IUnknown* unknown = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))))
    return nullptr;
  unknown->Release();  // the object stays alive through `object`
  return unknown;
}

std::string takeText(BSTR text) {
  std::string narrow = platform::narrowBstr(text);
  SysFreeString(text);
  return narrow;
}

std::string taggedNameOf(IVariable* variable) {
  BSTR name = nullptr;
  EXPECT_EQ(variable->GetTaggedName(&name), S_OK);
  return takeText(name);
}

using LiveObjectCountFn = int (*)();

class TelvarModuleTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_module = platform::loadTrustedModule(kVariableLibraryFileName);
    ASSERT_NE(s_module, nullptr) << "Telvar2 not found beside the test executable";
    s_getClassObject = reinterpret_cast<DllGetClassObjectFn>(
        platform::moduleSymbol(s_module, kDllGetClassObjectName));
    s_canUnloadNow =
        reinterpret_cast<DllCanUnloadNowFn>(platform::moduleSymbol(s_module, kDllCanUnloadNowName));
    s_liveObjectCount = reinterpret_cast<LiveObjectCountFn>(
        platform::moduleSymbol(s_module, "TelvarLiveObjectCount"));
    ASSERT_NE(s_getClassObject, nullptr);
    ASSERT_NE(s_canUnloadNow, nullptr);
    ASSERT_NE(s_liveObjectCount, nullptr);
  }
  static void TearDownTestSuite() {
    platform::freeModule(s_module);
    s_module = nullptr;
  }

  // Counted from the start of each test, so that one test's leak is reported once.
  void SetUp() override {
    if (!s_liveObjectCount) GTEST_SKIP() << "module not loaded";
    m_liveAtStart = s_liveObjectCount();
  }
  void TearDown() override {
    if (!s_liveObjectCount) return;
    EXPECT_EQ(s_liveObjectCount(), m_liveAtStart) << "objects of the module left alive";
    if (m_liveAtStart == 0) {
      EXPECT_EQ(s_canUnloadNow(), S_OK);
    }
  }

  static ComPtr<IClassFactory> factoryFor(const CLSID& clsid) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(s_getClassObject(clsid, IID_IClassFactory, factory.putVoid()), S_OK);
    return factory;
  }

  /// A new object asked for IUnknown, then for `iid`, as the correlation objects do.
  template <class T>
  static ComPtr<T> create(const CLSID& clsid, const IID& iid) {
    ComPtr<IClassFactory> factory = factoryFor(clsid);
    if (!factory) return {};
    ComPtr<IUnknown> unknown;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, unknown.putVoid()), S_OK);
    ComPtr<T> object = unknown.template query<T>(iid);
    EXPECT_TRUE(object) << "object does not answer the interface of its class";
    return object;
  }

  static ComPtr<IVariableCollection> newCollection() {
    return create<IVariableCollection>(CLSID_VariableCollection, IID_IVariableCollection);
  }
  static ComPtr<INumericVariable> newNumeric(const char* taggedName, double value) {
    auto variable = create<INumericVariable>(CLSID_NumericVariable, IID_INumericVariable);
    EXPECT_EQ(variable->SetTaggedName(platform::ScopedBstr(taggedName).get()), S_OK);
    EXPECT_EQ(variable->SetValue(value), S_OK);
    return variable;
  }
  static ComPtr<INumericVectorVariable> newVector(const char* taggedName) {
    auto variable =
        create<INumericVectorVariable>(CLSID_NumericVectorVariable, IID_INumericVectorVariable);
    EXPECT_EQ(variable->SetTaggedName(platform::ScopedBstr(taggedName).get()), S_OK);
    return variable;
  }
  static ComPtr<IEnumeratedVariable> newEnumerated(const char* taggedName) {
    auto variable = create<IEnumeratedVariable>(CLSID_EnumeratedVariable, IID_IEnumeratedVariable);
    EXPECT_EQ(variable->SetTaggedName(platform::ScopedBstr(taggedName).get()), S_OK);
    return variable;
  }

  /// The variable named `taggedName` in `collection`, asked for `iid`.
  template <class T>
  static ComPtr<T> itemOf(IVariableCollection* collection, const char* taggedName, const IID& iid) {
    ComPtr<IUnknown> item;
    EXPECT_EQ(collection->GetItem(platform::ScopedBstr(taggedName).get(), item.put()), S_OK)
        << taggedName;
    return item.template query<T>(iid);
  }

  /// Objects of the module alive now beyond those alive when the test began.
  int liveObjects() const { return s_liveObjectCount() - m_liveAtStart; }
  static HRESULT canUnloadNow() { return s_canUnloadNow(); }
  static HRESULT getClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return s_getClassObject(clsid, iid, object);
  }

 private:
  static inline HMODULE s_module = nullptr;
  static inline DllGetClassObjectFn s_getClassObject = nullptr;
  static inline DllCanUnloadNowFn s_canUnloadNow = nullptr;
  static inline LiveObjectCountFn s_liveObjectCount = nullptr;
  int m_liveAtStart = 0;
};

struct ClassCase {
  const char* name;
  const CLSID* clsid;
  const IID* ownInterface;
  bool isVariable;
  int kind;  // VariableKind, for variables
};

const ClassCase kClassCases[] = {
    {"collection", &CLSID_VariableCollection, &IID_IVariableCollection, false, -1},
    {"numeric", &CLSID_NumericVariable, &IID_INumericVariable, true, kVariableNumeric},
    {"vector", &CLSID_NumericVectorVariable, &IID_INumericVectorVariable, true,
     kVariableNumericVector},
    {"enumerated", &CLSID_EnumeratedVariable, &IID_IEnumeratedVariable, true, kVariableEnumerated},
};

const IID* const kAllInterfaces[] = {
    &IID_IDispatch,        &IID_IVariableCollection,    &IID_IVariable,
    &IID_INumericVariable, &IID_INumericVectorVariable, &IID_IEnumeratedVariable,
    &IID_IClassFactory};

TEST_F(TelvarModuleTest, EachClassAnswersExactlyItsOwnInterfaces) {
  for (const ClassCase& c : kClassCases) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> object = create<IUnknown>(*c.clsid, IID_IUnknown);
    ASSERT_TRUE(object);
    for (const IID* iid : kAllInterfaces) {
      bool expected = *iid == *c.ownInterface || (c.isVariable && *iid == IID_IVariable) ||
                      (!c.isVariable && *iid == IID_IDispatch);
      ComPtr<IUnknown> answer;
      HRESULT hr = object->QueryInterface(*iid, answer.putVoid());
      EXPECT_EQ(hr, expected ? S_OK : E_NOINTERFACE);
      EXPECT_EQ(answer.get() != nullptr, expected);
      // Every interface leads back to the same identity.
      if (answer) {
        EXPECT_EQ(identityOf(answer), object.get());
      }
    }
    if (c.isVariable) {
      int kind = -1;
      EXPECT_EQ(object.query<IVariable>(IID_IVariable)->GetKind(&kind), S_OK);
      EXPECT_EQ(kind, c.kind);
    }
  }
}

TEST_F(TelvarModuleTest, FactoriesRefuseUnknownClassesAggregationAndOtherInterfaces) {
  void* object = &object;
  EXPECT_EQ(getClassObject(IID_IDispatch, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(getClassObject(CLSID_NumericVariable, IID_IDispatch, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);

  ComPtr<IClassFactory> factory = factoryFor(CLSID_NumericVariable);
  ASSERT_TRUE(factory);
  ComPtr<IUnknown> outer = create<IUnknown>(CLSID_VariableCollection, IID_IUnknown);
  object = &object;
  EXPECT_EQ(factory->CreateInstance(outer.get(), IID_IUnknown, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  object = &object;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IVariableCollection, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(TelvarModuleTest, ObjectsFactoriesAndServerLocksKeepTheModuleLoaded) {
  ASSERT_EQ(canUnloadNow(), S_OK) << "an earlier test left objects alive";
  {
    ComPtr<IClassFactory> factory = factoryFor(CLSID_VariableCollection);
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ComPtr<IVariableCollection> collection = newCollection();
    factory = factoryFor(CLSID_VariableCollection);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    factory.reset();
    EXPECT_EQ(canUnloadNow(), S_FALSE);  // the collection is still alive
  }
  EXPECT_EQ(canUnloadNow(), S_OK);
}

TEST_F(TelvarModuleTest, NewVariablesHoldTheEmptyValueAndNoUnit) {
  auto numeric = create<INumericVariable>(CLSID_NumericVariable, IID_INumericVariable);
  auto vector =
      create<INumericVectorVariable>(CLSID_NumericVectorVariable, IID_INumericVectorVariable);
  auto enumerated = create<IEnumeratedVariable>(CLSID_EnumeratedVariable, IID_IEnumeratedVariable);
  ASSERT_TRUE(numeric && vector && enumerated);

  double value = 0.0;
  EXPECT_EQ(numeric->GetValue(&value), S_OK);
  EXPECT_EQ(value, -32767.0);
  int size = -1;
  EXPECT_EQ(vector->GetSize(&size), S_OK);
  EXPECT_EQ(size, 0);
  // Single-valued, selection 0, no choices: GetValue(0) works before any definition is applied.
  int count = -1;
  EXPECT_EQ(enumerated->GetValueCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  int selection = -1;
  EXPECT_EQ(enumerated->GetValue(0, &selection), S_OK);
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(enumerated->GetEnumCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  IVariable* const variables[] = {numeric.get(), vector.get(), enumerated.get()};
  for (IVariable* variable : variables) {
    int unitType = 0;
    EXPECT_EQ(variable->GetUnitType(&unitType), S_OK);
    EXPECT_EQ(unitType, -1);
    EXPECT_EQ(taggedNameOf(variable), "");
    int empty = 0;
    EXPECT_EQ(variable->IsEmpty(&empty), S_OK);
    EXPECT_EQ(empty, variable == enumerated.get() ? 0 : 1);
  }
}

TEST_F(TelvarModuleTest, NamesUnitAndDescriptionReadBackOnEveryKind) {
  auto numeric = newNumeric("MinDataTreshold", 95.0);
  auto vector = newVector("Phase_Values");
  auto enumerated = newEnumerated("WetBasisOption");
  const char* const displayName = "Ref.Temp.(\u00B0C)";  // non-ASCII survives the round trip
  IVariable* const variables[] = {numeric.get(), vector.get(), enumerated.get()};
  for (IVariable* variable : variables) {
    const std::string tagged = taggedNameOf(variable);
    SCOPED_TRACE(tagged);
    EXPECT_EQ(variable->SetDisplayName(platform::ScopedBstr(displayName).get()), S_OK);
    EXPECT_EQ(variable->SetUnitType(64), S_OK);
    EXPECT_EQ(variable->SetDescription(platform::ScopedBstr("shown as a tip").get()), S_OK);
    BSTR text = nullptr;
    EXPECT_EQ(variable->GetDisplayName(&text), S_OK);
    EXPECT_EQ(takeText(text), displayName);
    EXPECT_EQ(variable->GetDescription(&text), S_OK);
    EXPECT_EQ(takeText(text), "shown as a tip");
    int unitType = 0;
    EXPECT_EQ(variable->GetUnitType(&unitType), S_OK);
    EXPECT_EQ(unitType, 64);
    // A null BSTR is the empty text.
    EXPECT_EQ(variable->SetDisplayName(nullptr), S_OK);
    EXPECT_EQ(variable->GetDisplayName(&text), S_OK);
    EXPECT_EQ(takeText(text), "");
  }
  EXPECT_EQ(numeric->GetTaggedName(nullptr), E_POINTER);
}

TEST_F(TelvarModuleTest, NumericVectorGrowsOnWriteAndReadsEmptyBeyondItsEnd) {
  auto vector = newVector("Phase_Values");
  EXPECT_EQ(vector->SetValue(5, 12.5), S_OK);
  EXPECT_EQ(vector->SetValue(0, 0.75), S_OK);
  int size = 0;
  EXPECT_EQ(vector->GetSize(&size), S_OK);
  EXPECT_EQ(size, 6);

  const struct {
    int index;
    HRESULT hr;
    double value;
  } reads[] = {{0, S_OK, 0.75},     {3, S_OK, -32767.0},       {5, S_OK, 12.5},
               {6, S_OK, -32767.0}, {INT_MAX, S_OK, -32767.0}, {-1, E_INVALIDARG, -32767.0}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.index);
    double value = 1.0;
    EXPECT_EQ(vector->GetValue(read.index, &value), read.hr);
    EXPECT_EQ(value, read.value);
  }

  // A stray index neither writes nor grows the vector.
  EXPECT_EQ(vector->SetValue(-1, 1.0), E_INVALIDARG);
  EXPECT_EQ(vector->SetValue(INT_MAX, 1.0), E_INVALIDARG);
  EXPECT_EQ(vector->SetSize(-1), E_INVALIDARG);
  EXPECT_EQ(vector->GetSize(&size), S_OK);
  EXPECT_EQ(size, 6);

  EXPECT_EQ(vector->SetSize(1), S_OK);
  EXPECT_EQ(vector->SetSize(3), S_OK);
  double value = 0.0;
  EXPECT_EQ(vector->GetValue(0, &value), S_OK);
  EXPECT_EQ(value, 0.75);
  EXPECT_EQ(vector->GetValue(2, &value), S_OK);
  EXPECT_EQ(value, -32767.0);  // refilled as empty, not the old 12.5 region
}

TEST_F(TelvarModuleTest, EnumeratedSelectionsAndChoiceTexts) {
  auto enumerated = newEnumerated("CompositionBasis");
  // The definition loader's sequence.
  EXPECT_EQ(enumerated->SetValueCount(1), S_OK);
  EXPECT_EQ(enumerated->SetSelection(0), S_OK);
  const char* const choices[] = {"Volume", "Mass", "Mole"};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(enumerated->SetEnumText(i, platform::ScopedBstr(choices[i]).get()), S_OK);
  int count = 0;
  EXPECT_EQ(enumerated->GetEnumCount(&count), S_OK);
  EXPECT_EQ(count, 3);
  for (int i = 0; i < 3; ++i) {
    BSTR text = nullptr;
    EXPECT_EQ(enumerated->GetEnumText(i, &text), S_OK);
    EXPECT_EQ(takeText(text), choices[i]);
  }
  BSTR missing = nullptr;
  EXPECT_EQ(enumerated->GetEnumText(3, &missing), E_INVALIDARG);
  EXPECT_EQ(missing, nullptr);

  // A text set past the end grows the list with empty texts.
  EXPECT_EQ(enumerated->SetEnumText(5, platform::ScopedBstr("Sixth").get()), S_OK);
  EXPECT_EQ(enumerated->GetEnumCount(&count), S_OK);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(enumerated->GetEnumText(4, &missing), S_OK);
  EXPECT_EQ(takeText(missing), "");

  // Several values: SetSelection sets them all, SetValue one, new values start at 0.
  EXPECT_EQ(enumerated->SetValueCount(2), S_OK);
  EXPECT_EQ(enumerated->SetSelection(2), S_OK);
  EXPECT_EQ(enumerated->SetValueCount(3), S_OK);
  EXPECT_EQ(enumerated->SetValue(1, 1), S_OK);
  const int expected[] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    int selection = -1;
    EXPECT_EQ(enumerated->GetValue(i, &selection), S_OK);
    EXPECT_EQ(selection, expected[i]) << "value " << i;
  }
  int selection = -1;
  EXPECT_EQ(enumerated->GetValue(3, &selection), E_INVALIDARG);
  EXPECT_EQ(enumerated->GetValue(-1, &selection), E_INVALIDARG);
  EXPECT_EQ(enumerated->SetValue(3, 0), E_INVALIDARG);
  EXPECT_EQ(enumerated->SetValueCount(-1), E_INVALIDARG);
}

TEST_F(TelvarModuleTest, CollectionFindsTheFirstVariableOfExactlyThatName) {
  auto collection = newCollection();
  auto first = newNumeric("MinDataTreshold", 95.0);
  auto vector = newVector("Phase_Values");
  auto second = newNumeric("MinDataTreshold", 80.0);
  for (IUnknown* variable :
       {static_cast<IUnknown*>(first.get()), static_cast<IUnknown*>(vector.get()),
        static_cast<IUnknown*>(second.get())})
    EXPECT_EQ(collection->Add(variable), S_OK);
  // The collection holds its own references.
  first.reset();
  vector.reset();
  second.reset();

  auto found = itemOf<INumericVariable>(collection.get(), "MinDataTreshold", IID_INumericVariable);
  ASSERT_TRUE(found);
  double value = 0.0;
  EXPECT_EQ(found->GetValue(&value), S_OK);
  EXPECT_EQ(value, 95.0);
  int index = -1;
  EXPECT_EQ(collection->IndexOf(platform::ScopedBstr("Phase_Values").get(), &index), S_OK);
  EXPECT_EQ(index, 1);
  ComPtr<IUnknown> atIndex;
  EXPECT_EQ(collection->GetItemAt(1, atIndex.put()), S_OK);
  EXPECT_EQ(atIndex.get(),
            identityOf(itemOf<IVariable>(collection.get(), "Phase_Values", IID_IVariable)));

  const char* const misses[] = {"phase_values", "Phase_Value", "Phase_Values ", ""};
  for (const char* miss : misses) {
    SCOPED_TRACE(miss);
    platform::ScopedBstr name(miss);
    IUnknown* item = collection.get();  // any non-null value, to see it cleared
    EXPECT_EQ(collection->GetItem(name.get(), &item), E_INVALIDARG);
    EXPECT_EQ(item, nullptr);
    int contains = 1;
    EXPECT_EQ(collection->Contains(name.get(), &contains), S_OK);
    EXPECT_EQ(contains, 0);
    EXPECT_EQ(collection->IndexOf(name.get(), &index), S_OK);
    EXPECT_EQ(index, -1);
  }
  IUnknown* item = nullptr;
  EXPECT_EQ(collection->GetItem(nullptr, &item), E_INVALIDARG);
  EXPECT_EQ(collection->GetItemAt(3, &item), E_INVALIDARG);
  EXPECT_EQ(collection->GetItemAt(-1, &item), E_INVALIDARG);
  EXPECT_EQ(item, nullptr);

  // Removing the first of two namesakes uncovers the second.
  EXPECT_EQ(collection->Remove(platform::ScopedBstr("MinDataTreshold").get()), S_OK);
  found = itemOf<INumericVariable>(collection.get(), "MinDataTreshold", IID_INumericVariable);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->GetValue(&value), S_OK);
  EXPECT_EQ(value, 80.0);
  EXPECT_EQ(collection->Remove(platform::ScopedBstr("Nothing").get()), E_INVALIDARG);
  int count = 0;
  EXPECT_EQ(collection->GetCount(&count), S_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(collection->Clear(), S_OK);
  EXPECT_EQ(collection->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);
}

TEST_F(TelvarModuleTest, CollectionTakesOnlyVariablesAndDoesNoAutomation) {
  auto collection = newCollection();
  auto other = newCollection();
  EXPECT_EQ(collection->Add(nullptr), E_POINTER);
  EXPECT_EQ(collection->Add(other.get()), E_INVALIDARG);
  int count = -1;
  EXPECT_EQ(collection->GetCount(&count), S_OK);
  EXPECT_EQ(count, 0);

  UINT typeInfoCount = 7;
  EXPECT_EQ(collection->GetTypeInfoCount(&typeInfoCount), E_NOTIMPL);
  EXPECT_EQ(typeInfoCount, 0u);
  EXPECT_EQ(collection->Invoke(0, IID_IUnknown, 0, 0, nullptr, nullptr, nullptr, nullptr),
            E_NOTIMPL);

  EXPECT_EQ(collection->SetName(platform::ScopedBstr("Results").get()), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(collection->GetName(&name), S_OK);
  EXPECT_EQ(takeText(name), "Results");
}

TEST_F(TelvarModuleTest, CloneCopiesEveryVariableIndependently) {
  auto original = newCollection();
  EXPECT_EQ(original->SetName(platform::ScopedBstr("Results").get()), S_OK);
  {
    auto vector = newVector("Phase_Values");
    EXPECT_EQ(vector->SetValue(2, 31.5), S_OK);
    EXPECT_EQ(vector->SetUnitType(1), S_OK);
    auto numeric = newNumeric("MinDataTreshold", 95.0);
    auto enumerated = newEnumerated("TwoMethods");
    EXPECT_EQ(enumerated->SetEnumText(1, platform::ScopedBstr("Method 2").get()), S_OK);
    EXPECT_EQ(enumerated->SetSelection(1), S_OK);
    EXPECT_EQ(original->Add(vector.get()), S_OK);
    EXPECT_EQ(original->Add(numeric.get()), S_OK);
    EXPECT_EQ(original->Add(enumerated.get()), S_OK);
  }
  ComPtr<IVariableCollection> copy;
  ASSERT_EQ(original->Clone(copy.put()), S_OK);
  ASSERT_TRUE(copy);
  EXPECT_NE(identityOf(copy), identityOf(original));
  BSTR name = nullptr;
  EXPECT_EQ(copy->GetName(&name), S_OK);
  EXPECT_EQ(takeText(name), "Results");

  // The copy holds equal but distinct variables.
  auto vectorOf = [](const ComPtr<IVariableCollection>& c) {
    return itemOf<INumericVectorVariable>(c.get(), "Phase_Values", IID_INumericVectorVariable);
  };
  auto numericOf = [](const ComPtr<IVariableCollection>& c) {
    return itemOf<INumericVariable>(c.get(), "MinDataTreshold", IID_INumericVariable);
  };
  auto enumeratedOf = [](const ComPtr<IVariableCollection>& c) {
    return itemOf<IEnumeratedVariable>(c.get(), "TwoMethods", IID_IEnumeratedVariable);
  };
  ASSERT_TRUE(vectorOf(copy) && numericOf(copy) && enumeratedOf(copy));
  EXPECT_NE(identityOf(vectorOf(copy)), identityOf(vectorOf(original)));
  double value = 0.0;
  EXPECT_EQ(vectorOf(copy)->GetValue(2, &value), S_OK);
  EXPECT_EQ(value, 31.5);
  int unitType = 0;
  EXPECT_EQ(vectorOf(copy)->GetUnitType(&unitType), S_OK);
  EXPECT_EQ(unitType, 1);
  BSTR text = nullptr;
  EXPECT_EQ(enumeratedOf(copy)->GetEnumText(1, &text), S_OK);
  EXPECT_EQ(takeText(text), "Method 2");

  // Writes to either side stay on that side.
  EXPECT_EQ(vectorOf(original)->SetValue(0, 7.0), S_OK);
  EXPECT_EQ(vectorOf(copy)->SetValue(2, -1.0), S_OK);
  EXPECT_EQ(numericOf(original)->SetValue(50.0), S_OK);
  EXPECT_EQ(enumeratedOf(copy)->SetSelection(0), S_OK);
  EXPECT_EQ(vectorOf(copy)->GetValue(0, &value), S_OK);
  EXPECT_EQ(value, -32767.0);
  EXPECT_EQ(vectorOf(original)->GetValue(2, &value), S_OK);
  EXPECT_EQ(value, 31.5);
  EXPECT_EQ(numericOf(copy)->GetValue(&value), S_OK);
  EXPECT_EQ(value, 95.0);
  int selection = -1;
  EXPECT_EQ(enumeratedOf(original)->GetValue(0, &selection), S_OK);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(original->Remove(platform::ScopedBstr("TwoMethods").get()), S_OK);
  int count = 0;
  EXPECT_EQ(copy->GetCount(&count), S_OK);
  EXPECT_EQ(count, 3);

  // The copy outlives its original.
  original.reset();
  EXPECT_EQ(vectorOf(copy)->GetValue(2, &value), S_OK);
  EXPECT_EQ(value, -1.0);
}

TEST_F(TelvarModuleTest, LiveObjectCountFollowsACreateAddCloneReleaseCycle) {
  auto collection = newCollection();
  {
    auto vector = newVector("Phase_Values");
    auto numeric = newNumeric("MinDataTresholdWt", 95.0);
    EXPECT_EQ(liveObjects(), 3);  // the factories are gone already
    EXPECT_EQ(collection->Add(vector.get()), S_OK);
    EXPECT_EQ(collection->Add(numeric.get()), S_OK);
  }
  EXPECT_EQ(liveObjects(), 3);  // held by the collection
  ComPtr<IVariableCollection> copy;
  ASSERT_EQ(collection->Clone(copy.put()), S_OK);
  EXPECT_EQ(liveObjects(), 6);
  {
    auto item = itemOf<IVariable>(copy.get(), "Phase_Values", IID_IVariable);
    ComPtr<IUnknown> clone;
    EXPECT_EQ(item->CloneVariable(clone.put()), S_OK);
    EXPECT_EQ(liveObjects(), 7);
  }
  EXPECT_EQ(liveObjects(), 6);
  collection.reset();
  EXPECT_EQ(liveObjects(), 3);
  copy.reset();
  EXPECT_EQ(liveObjects(), 0);
}

}  // namespace
