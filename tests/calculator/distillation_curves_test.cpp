// Whole distillation curves at fixed points: NBP to TBP with the stream's own end points,
// TBP to D86 (seven points, the 5 and 95 % pair, IBP and FBP), TBP to D1160 and the
// mass-based TBP to D2887 conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

using EngineOn = fixtures::EngineOn<>;

/// Kerosene-like cuts by volume, the water first; `streamTags` is a JSON object body.
std::string cutsJson(const std::string& streamTags = "") {
  std::ostringstream json;
  json << R"({"format": "ortavane-stream-1", "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": "volume", "fractions": [0.1, 0.2, 0.3, 0.25, 0.15]},)";
  if (!streamTags.empty()) json << R"( "stream_tags": {)" << streamTags << "},";
  json << R"( "components": [
    {"ComponentIDs": 19, "CAS_Numbers": 7732185, "Molecular Weight": 18.015,
     "Standard Liquid Density": 999.1, "Boiling Temperature": 373.15},
    {"CAS_Numbers": 0, "Molecular Weight": 140, "Standard Liquid Density": 790,
     "Boiling Temperature": 449.0, "Centroid Boiling Temperature": 449.1},
    {"CAS_Numbers": 0, "Molecular Weight": 155, "Standard Liquid Density": 805,
     "Boiling Temperature": 470.0, "Centroid Boiling Temperature": 470.2},
    {"CAS_Numbers": 0, "Molecular Weight": 170, "Standard Liquid Density": 820,
     "Boiling Temperature": 491.0, "Centroid Boiling Temperature": 490.8},
    {"CAS_Numbers": 0, "Molecular Weight": 190, "Standard Liquid Density": 835,
     "Boiling Temperature": 512.0, "Centroid Boiling Temperature": 511.7}]})";
  return json.str();
}

/// The hydrocarbon part of cutsJson on the volume basis, normalised.
/// A stream of water alone; `streamTags` as in cutsJson.
std::string allWater(const std::string& streamTags = "") {
  return R"({"format": "ortavane-stream-1", "temperature_C": 15, "pressure_kPa": 101.325,
    "composition": {"basis": "volume", "fractions": [1]},)" +
         (streamTags.empty() ? "" : R"( "stream_tags": {)" + streamTags + "},") +
         R"( "components": [{"ComponentIDs": 19, "CAS_Numbers": 7732185,
      "Molecular Weight": 18.015, "Standard Liquid Density": 999.1,
      "Boiling Temperature": 373.15}]})";
}

const std::vector<double> kCutFractions = {0.0, 0.2 / 0.9, 0.3 / 0.9, 0.25 / 0.9, 0.15 / 0.9};
const std::vector<double> kCutBoiling_K = {373.15, 449.0, 470.0, 491.0, 512.0};

constexpr double kNinePercents[9] = {0.001, 5, 10, 30, 50, 70, 90, 95, 99.999};
constexpr double kD86Percents[7] = {1, 10, 30, 50, 70, 90, 100};

template <std::size_t N>
std::array<double, N> filled(double value) {
  std::array<double, N> values;
  values.fill(value);
  return values;
}

void expectNonDecreasing(const double* values, int count) {
  for (int i = 1; i < count; ++i) EXPECT_GE(values[i], values[i - 1]) << "entry " << i;
}

using CurveCall = std::function<int(CPropertyCalculator&, int phase, double* out)>;
struct CurveMethod {
  const char* name;
  int entries;
  CurveCall call;
};

const CurveMethod kCurveMethods[] = {
    {"NBPtoTBP", 9, [](CPropertyCalculator& e, int p, double* o) { return e.NBPtoTBP(p, o, 0); }},
    {"API6TBPtoD86", 7,
     [](CPropertyCalculator& e, int p, double* o) { return e.API6TBPtoD86(p, o, 0); }},
    {"D86_BorderPoints", 2,
     [](CPropertyCalculator& e, int p, double* o) { return e.D86_BorderPoints(p, o, 0); }},
    {"TBPtoD1160", 9, [](CPropertyCalculator& e, int p, double* o) { return e.TBPtoD1160(p, o, 0); }},
    {"APITBPtoD2887", 8, [](CPropertyCalculator& e, int p, double* o) { return e.APITBPtoD2887(p, o); }},
};

}  // namespace

TEST(DistillationCurves, NbpToTbpIsTheLibraryCurveInCelsius) {
  EngineOn engine(cutsJson());
  auto tbp = filled<9>(kEmptyValue);
  ASSERT_EQ(engine->NBPtoTBP(kPhaseFeed, tbp.data(), 0), 1);
  double cuts[9];
  for (int i = 0; i < 9; ++i) cuts[i] = kNinePercents[i] / 100.0;
  auto expected_K = filled<9>(kEmptyValue);
  ASSERT_TRUE(Blend_GetTBPCutsFromNBP(expected_K.data(), cuts, 9, kCutBoiling_K.data(),
                                      kCutFractions.data(), 5, 1));
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(tbp[i], expected_K[i] - 273.15, 1e-9) << i;
  expectNonDecreasing(tbp.data(), 9);
}

TEST(DistillationCurves, StreamEndPointsReplaceTheCurvesAboveMinus273) {
  EngineOn plain(cutsJson());
  auto library = filled<9>(kEmptyValue);
  ASSERT_EQ(plain->NBPtoTBP(kPhaseFeed, library.data(), 0), 1);

  struct Case {
    const char* tags;
    double initial;
    double final;
  };
  const Case cases[] = {
      // The end points are stream values, served as one entry for a five-component stream.
      {R"("IBP": 150.5, "FBP": 260.25)", 150.5, 260.25},
      {R"("IBP": -273.0, "FBP": -32767)", library[0], library[8]},
      {R"("IBP": -272.99)", -272.99, library[8]},
      {R"("FBP": 300)", library[0], 300.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags);
    EngineOn engine(cutsJson(c.tags));
    auto tbp = filled<9>(kEmptyValue);
    ASSERT_EQ(engine->NBPtoTBP(kPhaseFeed, tbp.data(), 0), 1);
    EXPECT_EQ(tbp[0], c.initial);
    EXPECT_EQ(tbp[8], c.final);
    for (int i = 1; i < 8; ++i) EXPECT_EQ(tbp[i], library[i]);
  }
}

TEST(DistillationCurves, NonFiniteStreamEndPointsAreIgnored) {
  EngineOn plain(cutsJson());
  auto library = filled<9>(kEmptyValue);
  ASSERT_EQ(plain->NBPtoTBP(kPhaseFeed, library.data(), 0), 1);
  for (double poison : {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(poison);
    fixtures::FaultyPacket* packet =
        fixtures::faultyPacket(cutsJson(R"("IBP": 150.5, "FBP": 260.25)").c_str());
    packet->poisonedTags = {"IBP", "FBP"};
    packet->poison = poison;
    EngineOn engine(packet);
    auto tbp = filled<9>(kEmptyValue);
    ASSERT_EQ(engine->NBPtoTBP(kPhaseFeed, tbp.data(), 0), 1);
    EXPECT_EQ(tbp[0], library[0]);
    EXPECT_EQ(tbp[8], library[8]);
  }
}

TEST(DistillationCurves, StreamEndPointsWinEvenWithoutACurve) {
  // All water: nothing to distil, yet the measured end points are the stream's.
  EngineOn engine(allWater(R"("IBP": 99.5, "FBP": 101.0)"));
  auto tbp = filled<9>(kEmptyValue);
  EXPECT_EQ(engine->NBPtoTBP(kPhaseFeed, tbp.data(), 0), 1);
  EXPECT_EQ(tbp[0], 99.5);
  EXPECT_EQ(tbp[8], 101.0);
}

TEST(DistillationCurves, PointSetsAgreeWithSinglePoints) {
  EngineOn engine(host::CStreamPacket::fromFile(fixtures::examplePath("kerosene_ans.json")));
  for (int basis : {0, 1, 2}) {
    SCOPED_TRACE(basis);
    auto d86 = filled<7>(kEmptyValue);
    ASSERT_EQ(engine->API6TBPtoD86(kPhaseFeed, d86.data(), basis), 1);
    for (int i = 0; i < 7; ++i) {
      double single = kEmptyValue;
      ASSERT_EQ(engine->D86_X(kPhaseFeed, kD86Percents[i], &single, basis), 1);
      EXPECT_NEAR(d86[i], single, 1e-9) << kD86Percents[i];
    }
    expectNonDecreasing(d86.data(), 7);

    auto border = filled<2>(kEmptyValue);
    ASSERT_EQ(engine->D86_BorderPoints(kPhaseFeed, border.data(), basis), 1);
    double d5 = kEmptyValue, d95 = kEmptyValue, ibp = kEmptyValue, fbp = kEmptyValue;
    engine->D86_X(kPhaseFeed, 5.0, &d5, basis);
    engine->D86_X(kPhaseFeed, 95.0, &d95, basis);
    EXPECT_NEAR(border[0], d5, 1e-9);
    EXPECT_NEAR(border[1], d95, 1e-9);

    // The library's end-point rule leaves the pair alone: IBP and FBP are 0 and 100 %.
    double at0 = kEmptyValue, at100 = kEmptyValue;
    engine->D86_X(kPhaseFeed, 0.0, &at0, basis);
    engine->D86_X(kPhaseFeed, 100.0, &at100, basis);
    ASSERT_EQ(engine->D86_IBP(kPhaseFeed, &ibp, basis), 1);
    ASSERT_EQ(engine->D86_FBP(kPhaseFeed, &fbp, basis), 1);
    EXPECT_EQ(ibp, at0);
    EXPECT_EQ(fbp, at100);
    EXPECT_LE(ibp, d86[0]);
    EXPECT_GE(fbp, d86[5]);

    auto d1160 = filled<9>(kEmptyValue);
    ASSERT_EQ(engine->TBPtoD1160(kPhaseFeed, d1160.data(), basis), 1);
    for (int i = 0; i < 9; ++i) {
      double single = kEmptyValue;
      ASSERT_EQ(engine->D1160_X(kPhaseFeed, kNinePercents[i], &single, basis), 1);
      EXPECT_NEAR(d1160[i], single, 1e-9) << kNinePercents[i];
    }
    expectNonDecreasing(d1160.data(), 9);
  }
}

TEST(DistillationCurves, D2887CurveComesFromTheMassBasisTbp) {
  EngineOn engine(cutsJson());
  auto d2887 = filled<8>(kEmptyValue);
  ASSERT_EQ(engine->APITBPtoD2887(kPhaseFeed, d2887.data()), 1);

  // Hand-made mass fractions of the hydrocarbons: volume x density, water left out.
  const double volume[] = {0.2, 0.3, 0.25, 0.15};
  const double density[] = {790, 805, 820, 835};
  std::vector<double> mass = {0.0};
  double total = 0.0;
  for (int i = 0; i < 4; ++i) total += volume[i] * density[i];
  for (int i = 0; i < 4; ++i) mass.push_back(volume[i] * density[i] / total);
  const double points[8] = {0.05, 0.10, 0.30, 0.50, 0.70, 0.90, 0.95, 1.00};
  auto tbp_K = filled<8>(kEmptyValue), expected_K = filled<8>(kEmptyValue);
  ASSERT_TRUE(Blend_GetTBPCutsFromNBP(tbp_K.data(), points, 8, kCutBoiling_K.data(), mass.data(),
                                      5, 1));
  ASSERT_TRUE(API3A31_TBPtoD2887(tbp_K.data(), expected_K.data()));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(d2887[i], expected_K[i] - 273.15, 1e-6) << i;
  expectNonDecreasing(d2887.data(), 8);
}

TEST(DistillationCurves, OnlyTheWholeStreamHasACurve) {
  EngineOn engine(cutsJson());
  for (const CurveMethod& method : kCurveMethods) {
    for (int phase : {kPhaseVap, kPhaseLiq1, kPhaseLiq2, kPhaseSolid}) {
      SCOPED_TRACE(std::string(method.name) + " phase " + std::to_string(phase));
      auto out = filled<9>(123.0);
      EXPECT_EQ(method.call(*engine.operator->(), phase, out.data()), 0);
      // NBPtoTBP empties its array for a phase without composition, as TBP_X does.
      if (method.name != std::string("NBPtoTBP") || phase == kPhaseLiq1) {
        for (int i = 0; i < method.entries; ++i) EXPECT_EQ(out[i], 123.0);
      }
    }
  }
}

TEST(DistillationCurves, FeedWithoutCompositionLeavesArraysButNbpToTbp) {
  for (const CurveMethod& method : kCurveMethods) {
    SCOPED_TRACE(method.name);
    fixtures::FaultyPacket* packet = fixtures::faultyPacket(cutsJson().c_str());
    packet->poisonState = true;
    packet->poison = kEmptyValue;
    EngineOn engine(packet);
    auto out = filled<9>(123.0);
    EXPECT_EQ(method.call(*engine.operator->(), kPhaseFeed, out.data()), 0);
    const double expected = method.name == std::string("NBPtoTBP") ? kEmptyValue : 123.0;
    for (int i = 0; i < method.entries; ++i) EXPECT_EQ(out[i], expected) << i;
  }
}

TEST(DistillationCurves, MissingBoilingTemperaturesLeaveArraysUntouched) {
  for (const CurveMethod& method : kCurveMethods) {
    SCOPED_TRACE(method.name);
    fixtures::FaultyPacket* packet = fixtures::faultyPacket(cutsJson().c_str());
    packet->refusedTags = {"Boiling Temperature"};
    EngineOn engine(packet);
    auto out = filled<9>(123.0);
    EXPECT_EQ(method.call(*engine.operator->(), kPhaseFeed, out.data()), 0);
    for (int i = 0; i < method.entries; ++i) EXPECT_EQ(out[i], 123.0) << i;
  }
}

TEST(DistillationCurves, AllWaterStreamGivesEmptyCurves) {
  EngineOn engine(allWater());
  auto border = filled<2>(123.0);
  EXPECT_EQ(engine->D86_BorderPoints(kPhaseFeed, border.data(), 0), 1);
  EXPECT_EQ(border[0], kEmptyValue);
  EXPECT_EQ(border[1], kEmptyValue);
  double ibp = 123.0;
  EXPECT_EQ(engine->D86_IBP(kPhaseFeed, &ibp, 0), 0);  // D86_X refuses an empty stream
  EXPECT_EQ(ibp, 123.0);

  // The seven-point D86 and NBPtoTBP report having asked the library even though it found
  // nothing to distil; what the caller preset stays. TBPtoD1160 passes the failure on.
  auto d86 = filled<7>(kEmptyValue);
  EXPECT_EQ(engine->API6TBPtoD86(kPhaseFeed, d86.data(), 0), 1);
  EXPECT_EQ(d86, filled<7>(kEmptyValue));
  auto tbp = filled<9>(kEmptyValue);
  EXPECT_EQ(engine->NBPtoTBP(kPhaseFeed, tbp.data(), 0), 1);
  EXPECT_EQ(tbp, filled<9>(kEmptyValue));
  auto d1160 = filled<9>(kEmptyValue);
  EXPECT_EQ(engine->TBPtoD1160(kPhaseFeed, d1160.data(), 0), 0);
  EXPECT_EQ(d1160, filled<9>(kEmptyValue));
  auto d2887 = filled<8>(123.0);
  EXPECT_EQ(engine->APITBPtoD2887(kPhaseFeed, d2887.data()), 0);
  EXPECT_EQ(d2887, filled<8>(kEmptyValue));
}

TEST(DistillationCurves, NonFiniteLibraryInputsNeverComeBack) {
  // The poison lands on the first component, a kerosene cut.
  const std::string kerosene = fixtures::exampleText("kerosene_ans.json");
  const double inf = std::numeric_limits<double>::infinity();
  for (double poison : {std::numeric_limits<double>::quiet_NaN(), inf, -inf}) {
    for (const char* tag : {"Boiling Temperature", "VolFractions", "Standard Liquid Density"}) {
      SCOPED_TRACE(std::string(tag) + " " + std::to_string(poison));
      fixtures::FaultyPacket* packet = fixtures::faultyPacket(kerosene.c_str());
      packet->poisonedTags = {tag};
      packet->poison = poison;
      EngineOn engine(packet);
      for (const CurveMethod& method : kCurveMethods) {
        auto out = filled<9>(kEmptyValue);
        method.call(*engine.operator->(), kPhaseFeed, out.data());
        for (int i = 0; i < method.entries; ++i)
          EXPECT_TRUE(std::isfinite(out[i])) << method.name << " " << i;
      }
      double point = kEmptyValue;
      engine->TBP_X(kPhaseFeed, 50.0, &point, 0);
      EXPECT_TRUE(std::isfinite(point));
      engine->D2887_X(kPhaseFeed, 50.0, &point);
      EXPECT_TRUE(std::isfinite(point));
    }
  }
}
