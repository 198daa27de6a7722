// Average boiling points and Watson K, against hand computations and against the curve
// methods they average.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "calculator/property_calculator.h"
#include "host/stream/stream_packet.h"
#include "tests/support/engine_fixtures.h"
#include "tests/support/stream_fixtures.h"

namespace {

using EngineOn = fixtures::EngineOn<>;

using fixtures::examplePath;
using fixtures::exampleText;
using fixtures::jsonNumber;

// Three components by mole: x, molecular weight, standard liquid density.
constexpr double kMole[3] = {0.5, 0.3, 0.2};
constexpr double kWeight[3] = {100.0, 128.0, 156.0};
constexpr double kDensity[3] = {690.0, 720.0, 740.0};

/// Boiling and centroid temperatures in K; kEmptyValue writes null; no centroid array when
/// `centroids` is null.
std::string threeComponents(const std::array<double, 3>& boiling,
                            const std::array<double, 3>* centroids) {
  std::ostringstream json;
  json << R"({"format": "ortavane-stream-1", "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": "mole", "fractions": [0.5, 0.3, 0.2]}, "components": [)";
  for (int i = 0; i < 3; ++i) {
    json << (i ? ", " : "") << R"({"Molecular Weight": )" << kWeight[i]
         << R"(, "Standard Liquid Density": )" << kDensity[i] << R"(, "Boiling Temperature": )"
         << jsonNumber(boiling[i]);
    if (centroids != nullptr)
      json << R"(, "Centroid Boiling Temperature": )" << jsonNumber((*centroids)[i]);
    json << "}";
  }
  json << "]}";
  return json.str();
}

/// (cubic average cubed + molal average) / 2 in degC, from the working temperatures.
double meanAverage_degC(const std::array<double, 3>& t) {
  double volume[3], total = 0.0;
  for (int i = 0; i < 3; ++i) total += volume[i] = kMole[i] * kWeight[i] / kDensity[i];
  double molal = 0.0, cubic = 0.0;
  for (int i = 0; i < 3; ++i) {
    molal += kMole[i] * t[i];
    cubic += volume[i] / total * std::cbrt(t[i]);
  }
  return (cubic * cubic * cubic + molal) / 2.0 - 273.15;
}

const std::array<double, 3> kBoiling = {371.6, 398.8, 424.0};

}  // namespace

TEST(BoilingPoints, MeanAverageFromCentroidsFilledFromBoilingPoints) {
  const double e = kEmptyValue;
  struct Case {
    const char* what;
    std::array<double, 3> boiling;
    bool centroidArray;
    std::array<double, 3> centroids;
    double expected_degC;
  };
  const Case cases[] = {
      {"centroids throughout", kBoiling, true, {372.0, 400.0, 423.0},
       meanAverage_degC({372.0, 400.0, 423.0})},
      // Boiling points matter only where a centroid is missing.
      {"centroids throughout, other boiling points", {300.0, 350.0, 500.0}, true,
       {372.0, 400.0, 423.0}, meanAverage_degC({372.0, 400.0, 423.0})},
      {"first centroid missing: its own boiling point", kBoiling, true, {e, 400.0, 423.0},
       meanAverage_degC({371.6, 400.0, 423.0})},
      {"later centroid missing: halfway from the previous boiling point", kBoiling, true,
       {372.0, 400.0, e}, meanAverage_degC({372.0, 400.0, (398.8 + 424.0) / 2})},
      {"no centroid array: boiling points", kBoiling, false, {}, meanAverage_degC(kBoiling)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineOn engine(threeComponents(c.boiling, c.centroidArray ? &c.centroids : nullptr));
    EXPECT_NEAR(engine->MeanAvgBoilingPt(kPhaseFeed), c.expected_degC, 1e-9);
  }
}

TEST(BoilingPoints, MissingBoilingPointEmptiesOrDropsTheComponent) {
  const double e = kEmptyValue;
  // Without centroids a missing boiling point leaves the average undefined.
  EngineOn noCentroids(threeComponents({371.6, e, 424.0}, nullptr));
  EXPECT_EQ(noCentroids->MeanAvgBoilingPt(kPhaseFeed), kEmptyValue);
  EXPECT_EQ(noCentroids->WatsonK(kPhaseFeed), kEmptyValue);
  // With a centroid array, a component with neither value is left out of both sums.
  const std::array<double, 3> centroids = {e, 400.0, 423.0};
  EngineOn firstUnknown(threeComponents({e, 398.8, 424.0}, &centroids));
  double volume[3], total = 0.0;
  for (int i = 0; i < 3; ++i) total += volume[i] = kMole[i] * kWeight[i] / kDensity[i];
  const double cubic = (volume[1] * std::cbrt(400.0) + volume[2] * std::cbrt(423.0)) / total;
  const double molal = kMole[1] * 400.0 + kMole[2] * 423.0;
  EXPECT_NEAR(firstUnknown->MeanAvgBoilingPt(kPhaseFeed),
              (cubic * cubic * cubic + molal) / 2 - 273.15, 1e-9);
}

TEST(BoilingPoints, WatsonKFromMeanAverageAndGravity) {
  EngineOn engine(threeComponents(kBoiling, nullptr));
  const double meanAverage = engine->MeanAvgBoilingPt(kPhaseFeed);
  const double sg = engine->SG(kPhaseFeed, 0);
  EXPECT_NEAR(engine->WatsonK(kPhaseFeed), std::cbrt((meanAverage + 273.15) * 1.8) / sg, 1e-12);

  // Kerosene cuts of a paraffinic crude: K between 11.5 and 12.
  EngineOn kerosene(host::CStreamPacket::fromFile(examplePath("kerosene_ans.json")));
  EXPECT_GT(kerosene->WatsonK(kPhaseFeed), 11.5);
  EXPECT_LT(kerosene->WatsonK(kPhaseFeed), 12.0);
}

TEST(BoilingPoints, OnlyTheWholeStreamHasThem) {
  EngineOn engine(fixtures::kWetHydrocarbons);
  for (int phase : {kPhaseVap, kPhaseLiq1, kPhaseLiq2, kPhaseSolid}) {
    EXPECT_EQ(engine->MeanAvgBoilingPt(phase), kEmptyValue);
    EXPECT_EQ(engine->WatsonK(phase), kEmptyValue);
  }
}

TEST(BoilingPoints, VolumeAndWeightAveragesFromTheirCurves) {
  for (const char* file : {"kerosene_ans.json", "gasoline_summer.json", "naphtha_light_wet.json"}) {
    SCOPED_TRACE(file);
    EngineOn engine(host::CStreamPacket::fromFile(examplePath(file)));
    auto tbpAverage = [&](int basis) {
      double t10 = kEmptyValue, t50 = kEmptyValue, t90 = kEmptyValue;
      engine->TBP_X(kPhaseFeed, 10, &t10, basis);
      engine->TBP_X(kPhaseFeed, 50, &t50, basis);
      engine->TBP_X(kPhaseFeed, 90, &t90, basis);
      return (t10 + 2 * t50 + t90) * 0.25;
    };
    double d86[7], d1160[9];
    ASSERT_EQ(engine->API6TBPtoD86(kPhaseFeed, d86, 0), 1);
    ASSERT_EQ(engine->TBPtoD1160(kPhaseFeed, d1160, 0), 1);
    EXPECT_NEAR(engine->VABP(0), tbpAverage(0), 1e-9);
    EXPECT_NEAR(engine->WABP(0), tbpAverage(1), 1e-9);
    EXPECT_NEAR(engine->VABP(1), (d86[1] + d86[2] + d86[3] + d86[4] + d86[5]) / 5, 1e-9);
    EXPECT_NEAR(engine->VABP(2), (d1160[2] + d1160[3] + d1160[4] + d1160[5] + d1160[6]) / 5, 1e-9);
    EXPECT_EQ(engine->WABP(1), engine->VABP(1));
    EXPECT_NE(engine->WABP(0), engine->VABP(0));  // mass and volume curves differ
    for (int method : {3, -1, 32767}) EXPECT_EQ(engine->VABP(method), kEmptyValue);
    for (int method : {2, -1}) EXPECT_EQ(engine->WABP(method), kEmptyValue);
  }
}

TEST(BoilingPoints, WithoutBoilingPointsOrPacketEverythingIsEmpty) {
  auto allEmpty = [](CPropertyCalculator& engine) {
    for (int method : {0, 1, 2}) EXPECT_EQ(engine.VABP(method), kEmptyValue) << method;
    for (int method : {0, 1}) EXPECT_EQ(engine.WABP(method), kEmptyValue) << method;
    EXPECT_EQ(engine.MeanAvgBoilingPt(kPhaseFeed), kEmptyValue);
    EXPECT_EQ(engine.WatsonK(kPhaseFeed), kEmptyValue);
  };
  fixtures::FaultyPacket* packet =
      fixtures::faultyPacket(exampleText("kerosene_ans.json").c_str());
  packet->refusedTags = {"Boiling Temperature"};
  EngineOn refused(packet);
  allEmpty(*refused.operator->());
  CPropertyCalculator detached;
  allEmpty(detached);
}

TEST(BoilingPoints, NonFiniteInputsGiveEmptyValues) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double poison : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    for (const char* tag : {"Boiling Temperature", "Centroid Boiling Temperature", "VolFractions",
                            "MassFractions"}) {
      SCOPED_TRACE(std::string(tag) + " " + std::to_string(poison));
      fixtures::FaultyPacket* packet =
      fixtures::faultyPacket(exampleText("kerosene_ans.json").c_str());
      packet->poisonedTags = {tag};
      packet->poison = poison;
      EngineOn engine(packet);
      for (int method : {0, 1, 2}) EXPECT_TRUE(std::isfinite(engine->VABP(method)));
      for (int method : {0, 1}) EXPECT_TRUE(std::isfinite(engine->WABP(method)));
      EXPECT_TRUE(std::isfinite(engine->MeanAvgBoilingPt(kPhaseFeed)));
      EXPECT_TRUE(std::isfinite(engine->WatsonK(kPhaseFeed)));
    }
  }
}
