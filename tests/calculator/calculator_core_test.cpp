// The engine core: packet handling, refresh and data lock, fetch by tag, the water rule.
#include <gtest/gtest.h>

#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"
#include "tests/support/stream_fixtures.h"

namespace {

/// Opens the engine's protected core to the tests.
class Engine : public CPropertyCalculator {
 public:
  using CPropertyCalculator::calculationData;
  using CPropertyCalculator::getComponentPropertyByTag;
  using CPropertyCalculator::streamMolarFlow;
  using CPropertyCalculator::updateCalculationData;
  using CPropertyCalculator::WaterComponent;
};

}  // namespace

TEST(CalculatorCore, PhaseNames) {
  const char* const expected[] = {"VAP", "LIQ1", "LIQ2", "SOLID", "FEED"};
  for (int phase = 0; phase < 5; ++phase)
    EXPECT_STREQ(CPropertyCalculator::GetPhaseName(phase), expected[phase]);
  EXPECT_STREQ(CPropertyCalculator::GetPhaseName(7), "");
  EXPECT_STREQ(CPropertyCalculator::GetPhaseName(-1), "");
}

TEST(CalculatorCore, ModuleInstanceExists) {
  EXPECT_NE(CPropertyCalculator::getPropertyCalculator(), nullptr);
}

TEST(CalculatorCore, RefreshWithoutPacketFails) {
  Engine engine;
  EXPECT_EQ(engine.updateCalculationData(), 0);
  EXPECT_EQ(engine.PhaseExists(4), 0);
  EXPECT_EQ(engine.MolecularWeight(4), kEmptyValue);
}

TEST(CalculatorCore, RefreshLoadsStateWeightsAndMolarFlow) {
  Engine engine;
  auto* packet = host::CStreamPacket::fromJson(fixtures::kWetHydrocarbons);
  engine.setPacket(packet);
  ASSERT_EQ(engine.updateCalculationData(), 1);
  EXPECT_EQ(engine.calculationData().NumComponents, 3);
  EXPECT_DOUBLE_EQ(engine.calculationData().Temperature, 25.0);
  EXPECT_DOUBLE_EQ(engine.streamMolarFlow(), 10.0);
  // Without a phase split the host serves the whole stream as the hydrocarbon liquid.
  EXPECT_EQ(engine.PhaseExists(kPhaseLiq1), 1);
  EXPECT_EQ(engine.PhaseExists(kPhaseVap), 0);
  EXPECT_EQ(engine.PhaseExists(kPhaseFeed), 1);
  EXPECT_EQ(engine.PhaseExists(9), 0);
  engine.releasePacket();
  packet->Release();
}

TEST(CalculatorCore, MissingMolarFlowOrWeightsEmptiesEveryResult) {
  for (const char* tag : {"MolarFlow", "Molecular Weight"}) {
    SCOPED_TRACE(tag);
    Engine engine;
    auto* packet = fixtures::faultyPacket(fixtures::kWetHydrocarbons);
    packet->refusedTags.insert(tag);
    engine.setPacket(packet);
    EXPECT_EQ(engine.updateCalculationData(), 0);
    const double* feed = engine.calculationData().Composition[kPhaseFeed];  // packed: copy out
    EXPECT_EQ(feed, nullptr);
    EXPECT_EQ(engine.MolecularWeight(kPhaseFeed), kEmptyValue);
    EXPECT_EQ(engine.SG(kPhaseFeed, 0), kEmptyValue);
    EXPECT_EQ(engine.MassBlend(kPhaseFeed, "Sulfur Content", 0.0), kEmptyValue);
    EXPECT_EQ(engine.PhaseExists(kPhaseFeed), 0);
    engine.releasePacket();
    packet->Release();
  }
}

TEST(CalculatorCore, FailedStateLeavesRecordZeroed) {
  Engine engine;
  auto* packet = fixtures::faultyPacket(fixtures::kWetHydrocarbons);
  engine.setPacket(packet);
  ASSERT_EQ(engine.updateCalculationData(), 1);
  packet->failState = true;
  EXPECT_EQ(engine.updateCalculationData(), 0);
  EXPECT_EQ(engine.calculationData().NumComponents, 0);
  const double* feed = engine.calculationData().Composition[kPhaseFeed];  // packed: copy out
  EXPECT_EQ(feed, nullptr);
  engine.releasePacket();
  packet->Release();
}

TEST(CalculatorCore, DataLockKeepsLoadedDataUntilCleared) {
  Engine engine;
  auto* first = fixtures::faultyPacket(fixtures::kWetHydrocarbons);
  auto* second = fixtures::faultyPacket(R"({"format": "ortavane-stream-1", "temperature_C": 80,
      "pressure_kPa": 200, "composition": {"basis": "mole", "fractions": [1]},
      "components": [{"Molecular Weight": 100.0, "Standard Liquid Density": 700}]})");
  engine.setPacket(first);
  const double before = engine.MolecularWeight(kPhaseFeed);
  engine.setDataLock(1);
  engine.setPacket(second);
  EXPECT_EQ(engine.MolecularWeight(kPhaseFeed), before);
  EXPECT_EQ(second->stateCalls, 0);
  engine.setDataLock(0);
  EXPECT_DOUBLE_EQ(engine.MolecularWeight(kPhaseFeed), 100.0);
  EXPECT_EQ(second->stateCalls, 1);
  engine.releasePacket();
  first->Release();
  second->Release();
}

TEST(CalculatorCore, SetPacketTakesItsOwnReference) {
  Engine engine;
  auto* packet = host::CStreamPacket::fromJson(fixtures::kWetHydrocarbons);
  engine.setPacket(packet);
  engine.setPacket(packet);  // same packet twice: still exactly one reference held
  EXPECT_EQ(packet->AddRef(), 3u);
  packet->Release();
  engine.releasePacket();
  EXPECT_EQ(packet->Release(), 0u);
}

TEST(CalculatorCore, FetchWithoutCopyIsOverwrittenByTheNextFetch) {
  Engine engine;
  auto* packet = host::CStreamPacket::fromJson(fixtures::kWetHydrocarbons);
  engine.setPacket(packet);
  ASSERT_EQ(engine.updateCalculationData(), 1);
  double* copy = engine.getComponentPropertyByTag("Standard Liquid Density", 1);
  const double* shared = engine.getComponentPropertyByTag("Standard Liquid Density", 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(shared, nullptr);
  EXPECT_NE(copy, shared);
  // The next fetch reuses (and the packet may reallocate) the engine's buffer: only the
  // copy and the newest fetch are valid afterwards.
  const double* next = engine.getComponentPropertyByTag("Molecular Weight", 0);
  ASSERT_NE(next, nullptr);
  EXPECT_DOUBLE_EQ(copy[1], 663.0);
  EXPECT_DOUBLE_EQ(next[1], 86.175);
  CoTaskMemFree(copy);
  EXPECT_EQ(engine.getComponentPropertyByTag("No Such Tag", 0), nullptr);
  engine.releasePacket();
  packet->Release();
}

TEST(CalculatorCore, ShortArrayCountsAsMissing) {
  Engine engine;
  auto* packet = fixtures::faultyPacket(fixtures::kWetHydrocarbons);
  packet->shortenedTags.insert("Standard Liquid Density");
  engine.setPacket(packet);
  ASSERT_EQ(engine.updateCalculationData(), 1);
  EXPECT_EQ(engine.getComponentPropertyByTag("Standard Liquid Density", 0), nullptr);
  EXPECT_EQ(engine.SG(kPhaseFeed, 0), kEmptyValue);
  engine.releasePacket();
  packet->Release();
}

TEST(CalculatorCore, WaterComponentRule) {
  // Identifiers arrive as doubles: 18.6 rounds to 19, 19.4 truncates to 19, 19.5 stays 19.
  struct Case {
    double ids[3];
    double cas[3];
    int expected;
  };
  const Case cases[] = {
      {{1, 19, 3}, {0, 0, 0}, 1},
      {{1, 2, 3}, {0, 7732185, 0}, 1},
      {{18.6, 2, 3}, {0, 0, 0}, 0},
      {{19.4, 2, 3}, {0, 0, 0}, 0},
      {{19.5, 2, 3}, {0, 0, 0}, 0},
      {{18.5, 2, 3}, {0, 0, 0}, kNoWaterComponent},  // 0.5 is not more than a half
      {{19, 2, 19}, {0, 0, 0}, 2},                  // the last match wins
      {{1, 2, 3}, {7732184.6, 0, 0}, 0},
      {{1, 2, 3}, {0, 0, 0}, kNoWaterComponent},
  };
  for (const Case& c : cases) {
    std::string json = R"({"format": "ortavane-stream-1", "temperature_C": 15,
      "pressure_kPa": 101.325, "composition": {"basis": "mole", "fractions": [0.3, 0.3, 0.4]},
      "components": [)";
    for (int i = 0; i < 3; ++i) {
      if (i) json += ",";
      json += R"({"Molecular Weight": 50, "ComponentIDs": )" + std::to_string(c.ids[i]) +
              R"(, "CAS_Numbers": )" + std::to_string(c.cas[i]) + "}";
    }
    json += "]}";
    SCOPED_TRACE(json);
    Engine engine;
    auto* packet = host::CStreamPacket::fromJson(json);
    engine.setPacket(packet);
    ASSERT_EQ(engine.updateCalculationData(), 1);
    EXPECT_EQ(engine.WaterComponent(), c.expected);
    engine.releasePacket();
    packet->Release();
  }
}

TEST(CalculatorCore, WaterNeedsBothIdentifierArrays) {
  Engine engine;
  auto* packet = fixtures::faultyPacket(fixtures::kWetHydrocarbons);
  packet->refusedTags.insert("CAS_Numbers");
  engine.setPacket(packet);
  ASSERT_EQ(engine.updateCalculationData(), 1);
  EXPECT_EQ(engine.WaterComponent(), kNoWaterComponent);
  engine.releasePacket();
  packet->Release();
}
