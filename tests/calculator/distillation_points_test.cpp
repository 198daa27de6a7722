// Distillation points: the curve inputs handed to the calculation library (water left out,
// fractions on the chosen basis, the centroid flag) and the result codes and untouched
// outputs of TBP_X, D86_X, D1160_X and D2887_X.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "calclib/quillon.h"
#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/stream_fixtures.h"

namespace {

/// The engine with its curve-input assembly opened up.
class InspectableEngine : public CPropertyCalculator {
 public:
  using CPropertyCalculator::CurveInputs;
  using CPropertyCalculator::getComponentPropertyByTag;
  using CPropertyCalculator::getCurveInputs;
  using CPropertyCalculator::updateCalculationData;
};

using EngineOn = fixtures::EngineOn<InspectableEngine>;

/// One component of a test stream; empty values are left out of the file.
struct Component {
  double boiling_K;
  double fraction;
  double id = 5;
  double cas = 1000;
  double centroid_K = kEmptyValue;
  double weight = 100.0;
  double density = 700.0;
};

using fixtures::jsonNumber;

std::string streamJson(const std::vector<Component>& components, const char* basis = "volume",
                       bool withCentroids = true) {
  std::ostringstream json;
  json << R"({"format": "ortavane-stream-1", "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": ")"
       << basis << R"(", "fractions": [)";
  for (std::size_t i = 0; i < components.size(); ++i)
    json << (i ? ", " : "") << jsonNumber(components[i].fraction);
  json << "]}, \"components\": [";
  for (std::size_t i = 0; i < components.size(); ++i) {
    const Component& c = components[i];
    json << (i ? ", " : "") << R"({"Boiling Temperature": )" << jsonNumber(c.boiling_K)
         << R"(, "ComponentIDs": )" << jsonNumber(c.id)
         << R"(, "CAS_Numbers": )" << jsonNumber(c.cas)
         << R"(, "Molecular Weight": )" << jsonNumber(c.weight)
         << R"(, "Standard Liquid Density": )" << jsonNumber(c.density);
    if (withCentroids)
      json << R"(, "Centroid Boiling Temperature": )" << jsonNumber(c.centroid_K);
    json << "}";
  }
  json << "]}";
  return json.str();
}

/// Four hydrocarbons by volume, 40 K apart, every one with a CAS number.
const std::vector<Component> kFourCuts = {
    {400.0, 0.1, 5, 1001, 401.0, 110.0, 720.0},
    {440.0, 0.3, 5, 1002, 441.0, 130.0, 760.0},
    {480.0, 0.4, 5, 1003, 482.0, 150.0, 790.0},
    {520.0, 0.2, 5, 1004, 519.0, 180.0, 820.0},
};

using PointCall = std::function<int(CPropertyCalculator&, int phase, double percent, double* out,
                                    int basis)>;
struct PointMethod {
  const char* name;
  PointCall call;
  bool emptiesOutWithoutComposition;
};

const PointMethod kPointMethods[] = {
    {"TBP_X", [](CPropertyCalculator& e, int p, double x, double* o, int b) { return e.TBP_X(p, x, o, b); },
     true},
    {"D86_X", [](CPropertyCalculator& e, int p, double x, double* o, int b) { return e.D86_X(p, x, o, b); },
     false},
    {"D1160_X",
     [](CPropertyCalculator& e, int p, double x, double* o, int b) { return e.D1160_X(p, x, o, b); },
     true},
    {"D2887_X", [](CPropertyCalculator& e, int p, double x, double* o, int) { return e.D2887_X(p, x, o); },
     false},
};

/// The library's TBP at `percent` for fractions already normalised, in degC.
double libraryTbp_degC(const std::vector<double>& fractions, const std::vector<double>& boiling_K,
                       double percent, bool centroids) {
  const double fraction = percent / 100.0;
  double result_K = kEmptyValue;
  EXPECT_TRUE(Blend_TBP(fractions.data(), boiling_K.data(), static_cast<int>(fractions.size()),
                        &result_K, &fraction, 1, centroids ? 1 : 0, kEmptyValue, kEmptyValue));
  return result_K - 273.15;
}

}  // namespace

TEST(DistillationPoints, PercentOutsideZeroToHundredIsAnsweredWithoutReadingTheStream) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const PointMethod& method : kPointMethods) {
    for (double percent : {-0.001, 100.001, -32767.0, nan}) {
      SCOPED_TRACE(std::string(method.name) + " at " + std::to_string(percent));
      fixtures::FaultyPacket* packet = fixtures::faultyPacket(streamJson(kFourCuts).c_str());
      EngineOn engine(packet);
      double out = 123.0;
      EXPECT_EQ(method.call(*engine, kPhaseFeed, percent, &out, 0), 1);
      EXPECT_EQ(out, kEmptyValue);
      EXPECT_EQ(packet->stateCalls, 0);
    }
  }
}

TEST(DistillationPoints, BothEndsAreValidPercentages) {
  EngineOn engine(streamJson(kFourCuts));
  for (const PointMethod& method : kPointMethods) {
    SCOPED_TRACE(method.name);
    double initial = kEmptyValue, final = kEmptyValue;
    EXPECT_EQ(method.call(*engine, kPhaseFeed, 0.0, &initial, 0), 1);
    EXPECT_EQ(method.call(*engine, kPhaseFeed, 100.0, &final, 0), 1);
    EXPECT_GT(initial, 0.0);
    EXPECT_GT(final, initial);
  }
}

TEST(DistillationPoints, OnlyTheWholeStreamHasACurve) {
  // LIQ1 has a composition, VAP none: neither gives a point, and `out` keeps its value.
  EngineOn engine(fixtures::kWetHydrocarbons);
  for (const PointMethod& method : kPointMethods) {
    for (int phase : {kPhaseVap, kPhaseLiq1, kPhaseLiq2, kPhaseSolid}) {
      SCOPED_TRACE(std::string(method.name) + " phase " + std::to_string(phase));
      double out = 123.0;
      EXPECT_EQ(method.call(*engine, phase, 50.0, &out, 0), 0);
      if (phase == kPhaseLiq1 || !method.emptiesOutWithoutComposition) {
        EXPECT_EQ(out, 123.0);
      }
    }
  }
}

TEST(DistillationPoints, FeedWithoutCompositionEmptiesTbpAndD1160Only) {
  for (const PointMethod& method : kPointMethods) {
    SCOPED_TRACE(method.name);
    fixtures::FaultyPacket* packet = fixtures::faultyPacket(streamJson(kFourCuts).c_str());
    packet->poisonState = true;
    packet->poison = kEmptyValue;  // the host's mark of a phase without composition
    EngineOn engine(packet);
    double out = 123.0;
    EXPECT_EQ(method.call(*engine, kPhaseFeed, 50.0, &out, 0), 0);
    EXPECT_EQ(out, method.emptiesOutWithoutComposition ? kEmptyValue : 123.0);
  }
}

TEST(DistillationPoints, MissingBoilingTemperaturesOrFractionsGiveNoPoint) {
  for (const char* refused : {"Boiling Temperature", "VolFractions"}) {
    for (const PointMethod& method : kPointMethods) {
      SCOPED_TRACE(std::string(method.name) + " without " + refused);
      fixtures::FaultyPacket* packet = fixtures::faultyPacket(streamJson(kFourCuts).c_str());
      packet->refusedTags = {refused};
      EngineOn engine(packet);
      double out = 123.0;
      EXPECT_EQ(method.call(*engine, kPhaseFeed, 50.0, &out, 0), 0);
      EXPECT_EQ(out, 123.0);
    }
  }
}

TEST(DistillationPoints, D2887NeedsLiquidDensities) {
  fixtures::FaultyPacket* packet = fixtures::faultyPacket(streamJson(kFourCuts).c_str());
  packet->refusedTags = {"Standard Liquid Density"};
  EngineOn engine(packet);
  double out = 123.0;
  EXPECT_EQ(engine->D2887_X(kPhaseFeed, 50.0, &out), 0);
  EXPECT_EQ(out, 123.0);
  EXPECT_EQ(engine->TBP_X(kPhaseFeed, 50.0, &out, 0), 1);  // the other curves do without
}

TEST(DistillationPoints, WaterIsLeftOutAndTheRestRenormalised) {
  std::vector<Component> wet = kFourCuts;
  wet.insert(wet.begin() + 2, Component{373.15, 0.25, 19, 7732185, kEmptyValue, 18.015, 999.1});
  for (Component& c : wet)
    if (c.id != 19) c.fraction *= 0.75;
  EngineOn dryEngine(streamJson(kFourCuts));
  EngineOn wetEngine(streamJson(wet));
  for (const PointMethod& method : kPointMethods) {
    for (double percent : {0.0, 5.0, 30.0, 50.0, 90.0, 100.0}) {
      SCOPED_TRACE(std::string(method.name) + " at " + std::to_string(percent));
      double dry = kEmptyValue, wetValue = kEmptyValue;
      ASSERT_EQ(method.call(*dryEngine, kPhaseFeed, percent, &dry, 0), 1);
      ASSERT_EQ(method.call(*wetEngine, kPhaseFeed, percent, &wetValue, 0), 1);
      // D2887 weighs by molecular weight and density, which the water changes nothing in
      // once its fraction is zero.
      EXPECT_NEAR(wetValue, dry, 1e-9);
    }
  }
}

TEST(DistillationPoints, OfTwoWaterMatchesOnlyTheLaterOneIsLeftOut) {
  // Component 0 has the water identifier, component 2 the water CAS number: the rule keeps
  // the last match, so component 0 distils like any hydrocarbon.
  const std::vector<Component> twoMatches = {
      {390.0, 0.2, 19, 1001, 390.0},
      {450.0, 0.5, 5, 1002, 450.0},
      {373.15, 0.3, 7, 7732185, 373.15},
  };
  EngineOn engine(streamJson(twoMatches));
  ASSERT_EQ(engine->updateCalculationData(), 1);
  InspectableEngine::CurveInputs inputs;
  ASSERT_TRUE(engine->getCurveInputs(0, inputs));
  EXPECT_EQ(inputs.WaterIndex, 2);
  EXPECT_NEAR(inputs.RawFractionSum, 0.7, 1e-12);
  ASSERT_EQ(inputs.Fractions.size(), 3u);
  EXPECT_NEAR(inputs.Fractions[0], 0.2 / 0.7, 1e-12);
  EXPECT_NEAR(inputs.Fractions[1], 0.5 / 0.7, 1e-12);
  EXPECT_EQ(inputs.Fractions[2], 0.0);

  const std::vector<double> expectedFractions = {0.2 / 0.7, 0.5 / 0.7, 0.0};
  const std::vector<double> boiling = {390.0, 450.0, 373.15};
  for (double percent : {10.0, 25.0, 60.0}) {
    double tbp = kEmptyValue;
    ASSERT_EQ(engine->TBP_X(kPhaseFeed, percent, &tbp, 0), 1);
    EXPECT_NEAR(tbp, libraryTbp_degC(expectedFractions, boiling, percent, true), 1e-9);
  }
}

TEST(DistillationPoints, AllWaterStreamHasNothingToDistil) {
  const std::vector<Component> water = {{373.15, 1.0, 19, 7732185, kEmptyValue, 18.015, 999.1}};
  EngineOn engine(streamJson(water));
  ASSERT_EQ(engine->updateCalculationData(), 1);
  InspectableEngine::CurveInputs inputs;
  ASSERT_TRUE(engine->getCurveInputs(0, inputs));
  EXPECT_EQ(inputs.RawFractionSum, 0.0);
  EXPECT_EQ(inputs.Fractions, std::vector<double>{0.0});  // left as it is, not divided by 0

  // D86 does not even ask the library; the others hand it all-zero fractions and write
  // only what it answers.
  double out = 123.0;
  EXPECT_EQ(engine->D86_X(kPhaseFeed, 50.0, &out, 0), 0);
  EXPECT_EQ(out, 123.0);
  for (const PointMethod& method : kPointMethods) {
    SCOPED_TRACE(method.name);
    double value = kEmptyValue;
    method.call(*engine, kPhaseFeed, 50.0, &value, 0);
    EXPECT_TRUE(value == kEmptyValue || std::isfinite(value)) << value;
  }
}

TEST(DistillationPoints, BasisPicksTheFractionArray) {
  // Mole, mass and volume fractions differ because weights and densities do.
  EngineOn engine(streamJson(kFourCuts, "mole"));
  ASSERT_EQ(engine->updateCalculationData(), 1);
  struct Case {
    int basis;
    const char* tag;
  };
  const Case cases[] = {{0, "VolFractions"},  {1, "MassFractions"}, {2, "MoleFractions"},
                        {3, "MoleFractions"}, {-1, "MoleFractions"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.basis);
    const double* fetched = engine->getComponentPropertyByTag(c.tag, 0);
    ASSERT_NE(fetched, nullptr);
    const std::vector<double> expected(fetched, fetched + kFourCuts.size());
    InspectableEngine::CurveInputs inputs;
    ASSERT_TRUE(engine->getCurveInputs(c.basis, inputs));
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(inputs.Fractions[i], expected[i], 1e-12);
  }
  double volume = kEmptyValue, mass = kEmptyValue, mole = kEmptyValue;
  engine->TBP_X(kPhaseFeed, 50.0, &volume, 0);
  engine->TBP_X(kPhaseFeed, 50.0, &mass, 1);
  engine->TBP_X(kPhaseFeed, 50.0, &mole, 2);
  EXPECT_NE(volume, mass);
  EXPECT_NE(volume, mole);
  for (int basis : {3, -1}) {
    double other = kEmptyValue;
    engine->TBP_X(kPhaseFeed, 50.0, &other, basis);
    EXPECT_EQ(other, mole);
  }
}

TEST(DistillationPoints, D2887ReadsVolumeFractionsWhateverTheBasis) {
  EngineOn engine(streamJson(kFourCuts, "mole"));
  ASSERT_EQ(engine->updateCalculationData(), 1);
  const double* fetched = engine->getComponentPropertyByTag("VolFractions", 0);
  ASSERT_NE(fetched, nullptr);
  const std::vector<double> volume(fetched, fetched + kFourCuts.size());
  std::vector<double> boiling, weights, densities;
  for (const Component& c : kFourCuts) {
    boiling.push_back(c.boiling_K);
    weights.push_back(c.weight);
    densities.push_back(c.density);
  }
  for (double percent : {5.0, 50.0, 95.0}) {
    SCOPED_TRACE(percent);
    const double fraction = percent / 100.0;
    double expected_K = kEmptyValue;
    ASSERT_TRUE(Blend_ModifiedD2887(volume.data(), boiling.data(), 4, &expected_K, &fraction, 1,
                                    weights.data(), densities.data(), 0, 1, 1));
    double d2887 = kEmptyValue;
    ASSERT_EQ(engine->D2887_X(kPhaseFeed, percent, &d2887), 1);
    EXPECT_NEAR(d2887, expected_K - 273.15, 1e-9);
  }
}

TEST(DistillationPoints, CentroidFlagFollowsPseudoComponentsWithoutCentroids) {
  struct Case {
    const char* what;
    std::vector<Component> components;
    bool withCentroidArray;
    bool flag;
  };
  const Case cases[] = {
      {"every component has a centroid", kFourCuts, true, true},
      {"a pseudo-component lacks one",
       {{400.0, 0.5, 5, 1001, 401.0}, {450.0, 0.5, 1010, 0, kEmptyValue}},
       true,
       false},
      {"a pseudo-component has one",
       {{400.0, 0.5, 5, 0, 401.0}, {450.0, 0.5, 1010, 0, 452.0}},
       true,
       true},
      {"a named component lacks one",
       {{400.0, 0.5, 5, 1001, kEmptyValue}, {450.0, 0.5, 1010, 0, 452.0}},
       true,
       true},
      {"no centroid array at all", kFourCuts, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineOn engine(streamJson(c.components, "volume", c.withCentroidArray));
    ASSERT_EQ(engine->updateCalculationData(), 1);
    InspectableEngine::CurveInputs inputs;
    ASSERT_TRUE(engine->getCurveInputs(0, inputs));
    EXPECT_EQ(inputs.CentroidFlag, c.flag);
  }
  // Without CAS numbers nothing marks a pseudo-component: the flag stays set.
  fixtures::FaultyPacket* packet = fixtures::faultyPacket(
      streamJson({{400.0, 0.5, 5, 0, kEmptyValue}, {450.0, 0.5, 5, 0, 452.0}}).c_str());
  packet->refusedTags = {"CAS_Numbers"};
  EngineOn engine(packet);
  ASSERT_EQ(engine->updateCalculationData(), 1);
  InspectableEngine::CurveInputs inputs;
  ASSERT_TRUE(engine->getCurveInputs(0, inputs));
  EXPECT_TRUE(inputs.CentroidFlag);
  EXPECT_EQ(inputs.WaterIndex, kNoWaterComponent);
}

TEST(DistillationPoints, CurvesAreMonotoneOnEveryBasis) {
  for (const char* file : {"kerosene_ans.json", "gasoline_summer.json", "crude_ans.json",
                           "naphtha_light_wet.json"}) {
    EngineOn engine(host::CStreamPacket::fromFile(fixtures::examplePath(file)));
    for (const PointMethod& method : kPointMethods) {
      for (int basis : {0, 1, 2}) {
        SCOPED_TRACE(std::string(file) + " " + method.name + " basis " + std::to_string(basis));
        double previous = -273.15;
        for (int step = 0; step <= 200; ++step) {
          const double percent = step * 0.5;
          double value = kEmptyValue;
          ASSERT_EQ(method.call(*engine, kPhaseFeed, percent, &value, basis), 1) << percent;
          ASSERT_NE(value, kEmptyValue) << percent;
          EXPECT_GE(value, previous) << percent;
          previous = value;
        }
      }
    }
  }
}

TEST(DistillationPoints, PureComponentGivesAFlatCurveAtItsBoilingPoint) {
  const std::vector<Component> pure = {{371.57, 1.0, 12, 142825, 371.57, 100.2, 687.0}};
  EngineOn engine(streamJson(pure));
  for (double percent : {0.0, 0.001, 10.0, 50.0, 90.0, 99.999, 100.0}) {
    SCOPED_TRACE(percent);
    double tbp = kEmptyValue;
    ASSERT_EQ(engine->TBP_X(kPhaseFeed, percent, &tbp, 0), 1);
    EXPECT_NEAR(tbp, 371.57 - 273.15, 1e-9);
  }
}
