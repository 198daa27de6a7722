// Blending a component property by tag on mass and volume fractions.
#include <gtest/gtest.h>

#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"
#include "tests/support/stream_fixtures.h"

namespace {

// Mass fractions of the wet fixture: water 0.0484718, hexane 0.5796636, toluene 0.3718646;
// water carries no "Sulfur Content", so 95.15 % of the mass is defined.
constexpr double kWaterMass = 0.2 * 18.015 / (0.2 * 18.015 + 0.5 * 86.175 + 0.3 * 92.138);
constexpr double kHexaneMass = 0.5 * 86.175 / (0.2 * 18.015 + 0.5 * 86.175 + 0.3 * 92.138);
constexpr double kTolueneMass = 0.3 * 92.138 / (0.2 * 18.015 + 0.5 * 86.175 + 0.3 * 92.138);

class Blend : public ::testing::Test {
 protected:
  void SetUp() override {
    m_packet = host::CStreamPacket::fromJson(fixtures::kWetHydrocarbons);
    m_engine.setPacket(m_packet);
  }
  void TearDown() override {
    m_engine.releasePacket();
    m_packet->Release();
  }
  CPropertyCalculator m_engine;
  host::CStreamPacket* m_packet = nullptr;
};

}  // namespace

TEST_F(Blend, UndefinedComponentsContributeNothingAndAreNotRescaled) {
  const double expected = 0.01 * kHexaneMass + 0.03 * kTolueneMass;
  EXPECT_NEAR(m_engine.MassBlend(kPhaseFeed, "Sulfur Content", 0.95), expected, 1e-14);
  EXPECT_NEAR(m_engine.MassBlend(kPhaseFeed, "Sulfur Content", 0.0), expected, 1e-14);
  EXPECT_NEAR(1.0 - kWaterMass, 0.9515282, 1e-7);  // what the threshold is compared with
  EXPECT_EQ(m_engine.MassBlend(kPhaseFeed, "Sulfur Content", 0.96), kEmptyValue);
}

TEST_F(Blend, VolumeBlendUsesVolumeFractions) {
  const double v1 = 0.5 * 86.175 / 663.0, v2 = 0.3 * 92.138 / 871.0;
  const double total = 0.2 * 18.015 / 999.1 + v1 + v2;
  EXPECT_NEAR(m_engine.VolumeBlend(kPhaseFeed, "Sulfur Content", 0.9),
              (0.01 * v1 + 0.03 * v2) / total, 1e-14);
}

TEST_F(Blend, OnlyTheWholeStreamAndOnlyServedTags) {
  for (int phase : {0, 1, 2, 3, 7}) {
    EXPECT_EQ(m_engine.MassBlend(phase, "Sulfur Content", 0.0), kEmptyValue);
    EXPECT_EQ(m_engine.VolumeBlend(phase, "Sulfur Content", 0.0), kEmptyValue);
  }
  EXPECT_EQ(m_engine.MassBlend(kPhaseFeed, "Nitrogen Content", 0.0), kEmptyValue);
}

TEST(BlendFractions, AllDefinedGivesTheWeightedMean) {
  auto* packet = host::CStreamPacket::fromJson(R"({"format": "ortavane-stream-1",
    "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": "mass", "fractions": [0.25, 0.75]},
    "components": [
      {"Molecular Weight": 100, "Standard Liquid Density": 700, "Nickel Content": 4.0},
      {"Molecular Weight": 200, "Standard Liquid Density": 800, "Nickel Content": 8.0}]})");
  CPropertyCalculator engine;
  engine.setPacket(packet);
  EXPECT_NEAR(engine.MassBlend(kPhaseFeed, "Nickel Content", 1.0), 0.25 * 4.0 + 0.75 * 8.0, 1e-14);
  engine.releasePacket();
  packet->Release();
}

TEST(BlendFractions, ZeroThresholdWithNothingDefinedGivesZero) {
  // Only a component absent from the stream carries the tag: nothing of the stream is defined.
  auto* packet = host::CStreamPacket::fromJson(R"({"format": "ortavane-stream-1",
    "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": "mass", "fractions": [0.5, 0.5, 0.0]},
    "components": [
      {"Molecular Weight": 100, "Standard Liquid Density": 700},
      {"Molecular Weight": 200, "Standard Liquid Density": 800},
      {"Molecular Weight": 300, "Standard Liquid Density": 900, "Wax Content": 1.0}]})");
  CPropertyCalculator engine;
  engine.setPacket(packet);
  EXPECT_EQ(engine.MassBlend(kPhaseFeed, "Wax Content", 0.0), 0.0);
  EXPECT_EQ(engine.MassBlend(kPhaseFeed, "Wax Content", 0.001), kEmptyValue);
  engine.releasePacket();
  packet->Release();
}
