// The correlation manager against the real server module and variable library: class
// listing, the create / advise / calculate / read back / unadvise / release cycle with every
// object freed at the end, cookie bookkeeping, and options set by tagged name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/manager/correlation_manager.h"
#include "host/stream/stream_packet.h"
#include "platform/module.h"

namespace {

using host::ComPtr;
using host::CorrelationManager;
using host::ManagerError;

/// n-Hexane and toluene, half and half by mole: MW = 0.5 * 86.175 + 0.5 * 92.138.
constexpr const char* kHexaneToluene = R"({
  "format": "ortavane-stream-1", "name": "hexane-toluene",
  "temperature_C": 25.0, "pressure_kPa": 101.325,
  "composition": {"basis": "mole", "fractions": [0.5, 0.5]},
  "components": [
    {"name": "n-Hexane", "ComponentIDs": 8, "CAS_Numbers": 110543, "Molecular Weight": 86.175,
     "Standard Liquid Density": 663.0},
    {"name": "Toluene", "ComponentIDs": 41, "CAS_Numbers": 108883, "Molecular Weight": 92.138,
     "Standard Liquid Density": 871.0}
  ]
})";
constexpr double kHexaneTolueneMW = 0.5 * 86.175 + 0.5 * 92.138;

/// Pure n-hexane.
constexpr const char* kHexane = R"({
  "format": "ortavane-stream-1", "temperature_C": 25.0, "pressure_kPa": 101.325,
  "composition": {"basis": "mole", "fractions": [1.0]},
  "components": [{"name": "n-Hexane", "Molecular Weight": 86.175, "Standard Liquid Density": 663.0}]
})";

/// Water and n-hexane: the dry basis leaves the water out.
constexpr const char* kWetHexane = R"({
  "format": "ortavane-stream-1", "temperature_C": 25.0, "pressure_kPa": 101.325,
  "composition": {"basis": "mole", "fractions": [0.3, 0.7]},
  "components": [
    {"name": "Water", "ComponentIDs": 19, "CAS_Numbers": 7732185, "Molecular Weight": 18.015,
     "Standard Liquid Density": 999.1},
    {"name": "n-Hexane", "ComponentIDs": 8, "Molecular Weight": 86.175, "Standard Liquid Density": 663.0}
  ]
})";

ComPtr<host::CStreamPacket> packetFor(const char* json) {
  return ComPtr<host::CStreamPacket>::attach(host::CStreamPacket::fromJson(json));
}

IUnknown* unknownOf(const ComPtr<host::CStreamPacket>& packet) {
  return static_cast<IStandardStreamPacket*>(packet.get());
}

/// An object that answers for nothing but IUnknown: a stream without a packet.
class NotAPacket final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  ULONG references = 1;
};

using LiveObjectCountFn = int (*)();

class CorrelationManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The same file the server loads, so the count is that of the server's variables.
    s_telvar = platform::loadTrustedModule(kVariableLibraryFileName);
    ASSERT_NE(s_telvar, nullptr) << "Telvar2 not found beside the test executable";
    s_telvarLiveObjects = reinterpret_cast<LiveObjectCountFn>(
        platform::moduleSymbol(s_telvar, "TelvarLiveObjectCount"));
    ASSERT_NE(s_telvarLiveObjects, nullptr);
  }
  static void TearDownTestSuite() { platform::freeModule(s_telvar); }

  void SetUp() override {
    if (!s_telvarLiveObjects) GTEST_SKIP() << "variable library not loaded";
    m_telvarAtStart = s_telvarLiveObjects();
  }
  void TearDown() override {
    if (!s_telvarLiveObjects) return;
    EXPECT_EQ(s_telvarLiveObjects(), m_telvarAtStart) << "variables left alive";
    EXPECT_EQ(host::managerLiveObjectCount(), 0) << "callbacks or contexts left alive";
  }

  host::Correlation create(const char* className) {
    const host::ServedClass* cls = m_manager.findClass(className);
    if (!cls) throw ManagerError(std::string("test: class not served: ") + className);
    return m_manager.create(*cls);
  }

  CorrelationManager m_manager = CorrelationManager::loadTrusted();
  static inline HMODULE s_telvar = nullptr;
  static inline LiveObjectCountFn s_telvarLiveObjects = nullptr;
  int m_telvarAtStart = 0;
};

TEST_F(CorrelationManagerTest, ListsTheServedClassesAndFindsThemByNameOrProgId) {
  for (const char* name : {"API", "SG", "Density", "MassDensity", "MolecularWeight"}) {
    SCOPED_TRACE(name);
    const host::ServedClass* cls = m_manager.findClass(name);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->name, name);
    EXPECT_EQ(cls->progId, std::string("Ortavane.") + name + ".1");
  }
  EXPECT_EQ(m_manager.findClass("molecularweight"), m_manager.findClass("MolecularWeight"));
  EXPECT_EQ(m_manager.findClass("Ortavane.SG.1"), m_manager.findClass("SG"));
  EXPECT_EQ(m_manager.findClass("NoSuchClass"), nullptr);
}

TEST_F(CorrelationManagerTest, FullCycleReadsPhaseValuesAndFreesEverything) {
  {
    auto packet = packetFor(kHexaneToluene);
    host::Correlation mw = create("MolecularWeight");
    EXPECT_EQ(mw.name(), "Molecular Weight");
    EXPECT_EQ(mw.unitType(), -1);

    int cookie = 0;
    ASSERT_EQ(mw.advise(unknownOf(packet), 7, &cookie), S_OK);
    EXPECT_EQ(cookie, 1);
    ASSERT_EQ(mw.calculate(cookie), S_OK);
    host::PhaseValues values = mw.phaseValues(cookie);
    EXPECT_NEAR(values[0], kHexaneTolueneMW, 1e-9);
    EXPECT_NEAR(values[2], kHexaneTolueneMW, 1e-9);  // the whole stream is liquid
    EXPECT_EQ(values[1], kEmptyValue);               // no vapour
    EXPECT_EQ(values[4], kEmptyValue);               // never written
    EXPECT_EQ(mw.unadvise(cookie), S_OK);
    EXPECT_EQ(mw.connectionCount(), 0);
    EXPECT_GT(host::managerLiveObjectCount(), 0);  // the callback, until the object goes
  }
  // TearDown checks that variables, callbacks and contexts are all gone.
}

TEST_F(CorrelationManagerTest, CookiesFollowTheObjectsRenumberingAfterUnadvise) {
  auto first = packetFor(kHexaneToluene);
  auto second = packetFor(kHexaneToluene);
  auto third = packetFor(kHexane);
  host::Correlation mw = create("MolecularWeight");
  int cookies[3] = {};
  ASSERT_EQ(mw.advise(unknownOf(first), 1, &cookies[0]), S_OK);
  ASSERT_EQ(mw.advise(unknownOf(second), 2, &cookies[1]), S_OK);
  ASSERT_EQ(mw.advise(unknownOf(third), 3, &cookies[2]), S_OK);
  EXPECT_EQ(cookies[0], 1);
  EXPECT_EQ(cookies[1], 2);
  EXPECT_EQ(cookies[2], 3);

  ASSERT_EQ(mw.unadvise(2), S_OK);
  EXPECT_EQ(mw.calculate(3), CONNECT_E_CANNOTCONNECT);
  // The third connection is now cookie 2: it calculates pure hexane into its own vector.
  ASSERT_EQ(mw.calculate(2), S_OK);
  EXPECT_NEAR(mw.phaseValues(2)[0], 86.175, 1e-9);
  EXPECT_EQ(mw.phaseValues(1)[0], kEmptyValue);  // the first was never calculated
  EXPECT_EQ(mw.unadvise(3), CONNECT_E_CANNOTCONNECT);
  // Two connections are still open: the correlation's destructor unadvises them.
}

TEST_F(CorrelationManagerTest, FailedCalculateIsReportedAndLeavesTheVectorEmpty) {
  NotAPacket stream;
  host::Correlation api = create("API");
  host::CalculationOutcome outcome = api.calculateOnce(&stream);
  EXPECT_EQ(outcome.hresult, E_FAIL);
  for (double value : outcome.phaseValues) EXPECT_EQ(value, kEmptyValue);
  EXPECT_EQ(api.connectionCount(), 0);
  EXPECT_EQ(stream.references, 1u) << "the stream must be released by every holder";
}

TEST_F(CorrelationManagerTest, ListsOptionsWithKindUnitAndChoices) {
  host::Correlation api = create("API");
  std::vector<host::OptionInfo> options = api.options();
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(options[0].taggedName, "WetBasisOption");
  EXPECT_EQ(options[0].displayName, "Basis");
  EXPECT_EQ(options[0].kind, host::OptionKind::Enum);
  EXPECT_EQ(options[0].unitType, -1);
  EXPECT_EQ(options[0].selection, 0);
  EXPECT_EQ(options[0].enumTexts, (std::vector<std::string>{"Wet", "Dry"}));

  EXPECT_TRUE(create("MolecularWeight").options().empty());

  std::vector<host::OptionInfo> threshold = create("AVol").options();
  ASSERT_EQ(threshold.size(), 1u);
  EXPECT_EQ(threshold[0].taggedName, "MinDataTreshold");
  EXPECT_EQ(threshold[0].kind, host::OptionKind::Numeric);
  EXPECT_EQ(threshold[0].unitType, 64);
  EXPECT_EQ(threshold[0].value, 95.0);
}

TEST_F(CorrelationManagerTest, SetsEnumOptionsByIndexOrLabelAndNumericOptionsByValue) {
  host::Correlation api = create("API");
  struct Case {
    const char* text;
    int selection;
  };
  for (Case c : {Case{"1", 1}, Case{"Wet", 0}, Case{"dry", 1}, Case{"0", 0}}) {
    SCOPED_TRACE(c.text);
    api.setOption("WetBasisOption", c.text);
    EXPECT_EQ(api.options()[0].selection, c.selection);
  }
  host::Correlation avol = create("AVol");
  avol.setOption("MinDataTreshold", "80.5");
  EXPECT_EQ(avol.options()[0].value, 80.5);
  avol.setOption("mindatatreshold", "-1e-3");
  EXPECT_EQ(avol.options()[0].value, -1e-3);
}

TEST_F(CorrelationManagerTest, RefusesUnknownOptionsAndUnusableValues) {
  host::Correlation api = create("API");
  host::Correlation avol = create("AVol");
  host::Correlation mw = create("MolecularWeight");
  struct Case {
    host::Correlation* correlation;
    const char* option;
    const char* value;
    const char* named;  // the message names this
  };
  const Case cases[] = {
      {&api, "NoSuchOption", "1", "NoSuchOption"},    {&api, "WetBasisOption", "2", "out of range"},
      {&api, "WetBasisOption", "-1", "out of range"}, {&api, "WetBasisOption", "Moist", "Moist"},
      {&avol, "MinDataTreshold", "abc", "abc"},       {&avol, "MinDataTreshold", "12abc", "12abc"},
      {&avol, "MinDataTreshold", "nan", "nan"},       {&avol, "MinDataTreshold", "1e999", "1e999"},
      {&mw, "MinDataTreshold", "95", "no options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + "=" + c.value);
    try {
      c.correlation->setOption(c.option, c.value);
      ADD_FAILURE() << "accepted";
    } catch (const ManagerError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
  EXPECT_EQ(api.options()[0].selection, 0) << "a refused value must leave the option as it was";
  EXPECT_EQ(avol.options()[0].value, 95.0);
}

TEST_F(CorrelationManagerTest, AnOptionSetThroughTheManagerReachesCalculate) {
  auto packet = packetFor(kWetHexane);
  host::Correlation api = create("API");
  host::CalculationOutcome wet = api.calculateOnce(unknownOf(packet));
  api.setOption("WetBasisOption", "Dry");
  host::CalculationOutcome dry = api.calculateOnce(unknownOf(packet));
  ASSERT_EQ(wet.hresult, S_OK);
  ASSERT_EQ(dry.hresult, S_OK);
  // Dry: hexane alone, SG = 663 / water density; wet: heavier with the water in.
  EXPECT_GT(dry.phaseValues[0], wet.phaseValues[0]);
}

TEST(CorrelationManagerLoadTest, AModuleThatDoesNotLoadIsAClearError) {
  try {
    CorrelationManager::loadAt("/nonexistent/Ortavane.so");
    FAIL() << "loaded";
  } catch (const ManagerError& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/Ortavane.so"), std::string::npos);
  }
  // A module that loads but is not a correlation server.
  std::string telvar = std::string(ORTAVANE_BIN_DIR) + "/" +
                       platform::platformModuleFileName(kVariableLibraryFileName);
  try {
    CorrelationManager::loadAt(telvar);
    FAIL() << "accepted the variable library as a server";
  } catch (const ManagerError& error) {
    EXPECT_NE(std::string(error.what()).find("OrtavaneEnumClasses"), std::string::npos)
        << error.what();
  }
}

}  // namespace
