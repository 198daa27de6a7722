// Percentage evaporated at a temperature (EVAPX): bracketing between the nine samples of the
// curve, the answers outside the curve, and the false-position refinement between samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <set>
#include <string>

#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"
#include "tests/support/stream_fixtures.h"

namespace {

class Evaporation : public ::testing::Test {
 protected:
  /// Attaches the engine to a sample stream file through a packet that numbers the
  /// "Boiling Temperature" fetches: one fetch is one evaluation of the curve.
  void attach(const std::string& file) {
    detach();
    m_packet =
        fixtures::faultyPacket(host::CStreamPacket::fromFile(fixtures::examplePath(file)));
    m_packet->countedTag = "Boiling Temperature";
    m_engine.setPacket(m_packet);
  }
  void detach() {
    m_engine.releasePacket();
    if (m_packet != nullptr) m_packet->Release();
    m_packet = nullptr;
  }
  void TearDown() override { detach(); }

  /// Temperature of curve `type` at `percent` (degC).
  double curveAt(int type, double percent, int basis = 0) {
    double value = kEmptyValue;
    switch (type) {
      case 0: m_engine.D86_X(kPhaseFeed, percent, &value, basis); break;
      case 1: m_engine.TBP_X(kPhaseFeed, percent, &value, basis); break;
      case 2: m_engine.D2887_X(kPhaseFeed, percent, &value); break;
      case 3: m_engine.D1160_X(kPhaseFeed, percent, &value, basis); break;
      default: break;
    }
    return value;
  }

  CPropertyCalculator m_engine;
  fixtures::FaultyPacket* m_packet = nullptr;
};

constexpr double kSamplePercents[9] = {0.001, 5, 10, 30, 50, 70, 90, 95, 99.999};
constexpr int kSampleEvaluations = 9;

}  // namespace

TEST_F(Evaporation, BetweenSamplesFindsThePercentageInFewIterations) {
  for (const char* file : {"gasoline_summer.json", "kerosene_ans.json", "crude_ans.json"}) {
    attach(file);
    for (int type = 0; type <= 3; ++type) {
      for (double percent : {2.5, 7.0, 20.0, 42.0, 63.0, 85.0, 97.0}) {
        SCOPED_TRACE(std::string(file) + " type " + std::to_string(type) + " at " +
                     std::to_string(percent));
        const double target = curveAt(type, percent);
        ASSERT_NE(target, kEmptyValue);
        m_packet->countedFetches = 0;
        double evaporated = kEmptyValue;
        ASSERT_EQ(m_engine.EVAPX(kPhaseFeed, target, &evaporated, 0, type), 1);
        EXPECT_NEAR(evaporated, percent, 0.01);
        // Strictly between the samples that bracket it.
        const double* above = std::upper_bound(std::begin(kSamplePercents),
                                               std::end(kSamplePercents), percent);
        EXPECT_GT(evaporated, *(above - 1));
        EXPECT_LT(evaporated, *above);
        // False position keeps one end where the curve bends away from the chord, so some
        // stretches take a few dozen steps; most take under ten.
        const int iterations = m_packet->countedFetches - kSampleEvaluations;
        EXPECT_GE(iterations, 1);
        EXPECT_LE(iterations, 50);
      }
    }
  }
}

TEST_F(Evaporation, OutsideTheCurveIsNoneOrAll) {
  attach("kerosene_ans.json");
  for (int type = 0; type <= 3; ++type) {
    SCOPED_TRACE(type);
    const double initial = curveAt(type, 0.001), final = curveAt(type, 99.999);
    struct Case {
      double target;
      double evaporated;
    };
    const Case cases[] = {
        {final, 100.0},      {final + 50.0, 100.0}, {initial, 0.0},
        {initial - 1.0, 0.0}, {-32767.0, 0.0},      {std::numeric_limits<double>::infinity(), 100.0},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.target);
      double evaporated = 123.0;
      EXPECT_EQ(m_engine.EVAPX(kPhaseFeed, c.target, &evaporated, 0, type), 1);
      EXPECT_EQ(evaporated, c.evaporated);
    }
  }
}

TEST_F(Evaporation, TargetOnASampleConvergesToItsPercentage) {
  attach("gasoline_summer.json");
  for (int i = 1; i < 8; ++i) {
    SCOPED_TRACE(kSamplePercents[i]);
    const double target = curveAt(0, kSamplePercents[i]);
    double evaporated = kEmptyValue;
    ASSERT_EQ(m_engine.EVAPX(kPhaseFeed, target, &evaporated, 0, 0), 1);
    EXPECT_NEAR(evaporated, kSamplePercents[i], 0.01);
  }
}

TEST_F(Evaporation, NoCurveNoPercentage) {
  attach("kerosene_ans.json");
  const double target = curveAt(0, 50.0);
  struct Case {
    const char* what;
    int type;
    double target;
    std::set<int> refused;
    int result;
  };
  const Case cases[] = {
      {"unknown curve type", 4, target, {}, 1},
      {"negative curve type", -1, target, {}, 1},
      {"no temperature", 0, std::numeric_limits<double>::quiet_NaN(), {}, 1},
      // The 0.001 % sample is missing and the target lies below all the others.
      {"initial sample missing", 0, curveAt(0, 5.0) - 1.0, {1}, 1},
      // The 99.999 % sample is missing and the target lies above all the others.
      {"final sample missing", 0, curveAt(0, 95.0) + 1.0, {9}, 1},
      // The first refinement cannot evaluate the curve.
      {"curve lost while refining", 0, target + 0.5, {10}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_packet->countedFetches = 0;
    m_packet->refusedFetches = c.refused;
    double evaporated = 123.0;
    EXPECT_EQ(m_engine.EVAPX(kPhaseFeed, c.target, &evaporated, 0, c.type), c.result);
    EXPECT_EQ(evaporated, kEmptyValue);
  }
}

TEST_F(Evaporation, OnlyTheWholeStreamAndNeverWithoutData) {
  attach("kerosene_ans.json");
  for (int phase : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(phase);
    double evaporated = 123.0;
    EXPECT_EQ(m_engine.EVAPX(phase, 200.0, &evaporated, 0, 0), 0);
    EXPECT_EQ(evaporated, 123.0);
  }
  detach();
  double evaporated = 123.0;
  EXPECT_EQ(m_engine.EVAPX(kPhaseFeed, 200.0, &evaporated, 0, 0), 0);  // no packet
  EXPECT_EQ(evaporated, 123.0);
}

TEST_F(Evaporation, ReadsTheStreamOnceAndRestoresTheLock) {
  attach("gasoline_summer.json");
  double evaporated = kEmptyValue;
  ASSERT_EQ(m_engine.EVAPX(kPhaseFeed, 80.0, &evaporated, 0, 0), 1);
  EXPECT_GT(evaporated, 0.0);
  EXPECT_LT(evaporated, 100.0);
  EXPECT_GT(m_packet->countedFetches, kSampleEvaluations);
  EXPECT_EQ(m_packet->stateCalls, 1);
  EXPECT_EQ(m_engine.getDataLock(), 0);
  m_engine.setDataLock(1);
  ASSERT_EQ(m_engine.EVAPX(kPhaseFeed, 80.0, &evaporated, 0, 0), 1);
  EXPECT_EQ(m_engine.getDataLock(), 1);
}

TEST_F(Evaporation, WetStreamUsesTheBasisAndIgnoresTheWater) {
  attach("naphtha_light_wet.json");
  for (int basis : {0, 1, 2}) {
    SCOPED_TRACE(basis);
    const double target = curveAt(1, 40.0, basis);
    double evaporated = kEmptyValue;
    ASSERT_EQ(m_engine.EVAPX(kPhaseFeed, target, &evaporated, basis, 1), 1);
    EXPECT_NEAR(evaporated, 40.0, 0.01);
  }
}
