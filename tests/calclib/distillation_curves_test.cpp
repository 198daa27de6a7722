// The stream curve functions: shape (monotone, flat for one boiling point), agreement with
// the published conversions they apply, and their handling of unusable input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calclib/distillation_conversions.h"
#include "calclib/quillon.h"

namespace {

constexpr double kE = -32767.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct Stream {
  std::vector<double> fractions;  // volume
  std::vector<double> boiling_K;
  std::vector<double> density_kg_m3;
  int n() const { return static_cast<int>(fractions.size()); }
};

using Reader =
    std::function<bool(const Stream&, const std::vector<double>& at, double* out, int option)>;

struct NamedReader {
  const char* name;
  Reader read;
};

const std::vector<NamedReader>& readers() {
  static const std::vector<NamedReader> all = {
      {"TBP",
       [](const Stream& s, const std::vector<double>& at, double* out, int option) {
         return Blend_TBP(s.fractions.data(), s.boiling_K.data(), s.n(), out, at.data(),
                          static_cast<int>(at.size()), option, kE, kE);
       }},
      {"TBP cuts",
       [](const Stream& s, const std::vector<double>& at, double* out, int option) {
         return Blend_GetTBPCutsFromNBP(out, at.data(), static_cast<int>(at.size()),
                                        s.boiling_K.data(), s.fractions.data(), s.n(), option);
       }},
      {"D86",
       [](const Stream& s, const std::vector<double>& at, double* out, int option) {
         return Blend_D86Option(s.fractions.data(), s.boiling_K.data(), s.n(), out, at.data(),
                                static_cast<int>(at.size()), option);
       }},
      {"D1160",
       [](const Stream& s, const std::vector<double>& at, double* out, int option) {
         return Blend_D1160(s.fractions.data(), s.boiling_K.data(), s.n(), out, at.data(),
                            static_cast<int>(at.size()), option);
       }},
      {"D2887",
       [](const Stream& s, const std::vector<double>& at, double* out, int option) {
         const std::vector<double> molecularWeights(s.fractions.size(), 100.0);
         return Blend_ModifiedD2887(s.fractions.data(), s.boiling_K.data(), s.n(), out, at.data(),
                                    static_cast<int>(at.size()), molecularWeights.data(),
                                    s.density_kg_m3.data(), 0, 1, option);
       }},
  };
  return all;
}

std::vector<double> sweep() {
  std::vector<double> at;
  for (int i = 0; i <= 200; ++i) at.push_back(i / 200.0);
  return at;
}

Stream randomStream(std::mt19937& random, int n, double lightest_K, double heaviest_K,
                    double zeroShare) {
  std::uniform_real_distribution<double> boiling(lightest_K, heaviest_K);
  std::uniform_real_distribution<double> amount(0.0, 1.0);
  std::uniform_real_distribution<double> density(500.0, 1000.0);
  Stream s;
  for (int i = 0; i < n; ++i) {
    s.boiling_K.push_back(boiling(random));
    s.fractions.push_back(amount(random) < zeroShare ? 0.0 : std::pow(amount(random), 3.0));
    s.density_kg_m3.push_back(density(random));
  }
  double total = 0.0;
  for (double f : s.fractions) total += f;
  if (total > 0.0) {
    for (double& f : s.fractions) f /= total;
  }
  return s;
}

// A table of stream shapes, each drawn several times from a fixed seed.
struct StreamKind {
  const char* name;
  int components;
  double lightest_K;
  double heaviest_K;
  double zeroShare;
};
const std::vector<StreamKind> kStreamKinds = {
    {"light gasoline", 20, 230.0, 480.0, 0.1}, {"kerosene cut", 40, 420.0, 560.0, 0.0},
    {"wide crude", 200, 110.0, 1100.0, 0.2},   {"narrow cut", 12, 400.0, 400.5, 0.0},
    {"gas and residue", 2, 20.0, 1500.0, 0.0}, {"mostly water-free zeros", 30, 300.0, 700.0, 0.9},
};

TEST(DistillationCurves, AreMonotoneFiniteAndPositiveOnRandomStreams) {
  std::mt19937 random(20240611);
  const std::vector<double> at = sweep();
  for (const StreamKind& kind : kStreamKinds) {
    for (int draw = 0; draw < 10; ++draw) {
      Stream stream =
          randomStream(random, kind.components, kind.lightest_K, kind.heaviest_K, kind.zeroShare);
      stream.fractions[0] = std::max(stream.fractions[0], 0.01);  // never all zero
      for (const NamedReader& reader : readers()) {
        for (int option : {1, 0}) {
          SCOPED_TRACE(std::string(kind.name) + " draw " + std::to_string(draw) + ", " +
                       reader.name + ", option " + std::to_string(option));
          std::vector<double> out(at.size(), kE);
          ASSERT_TRUE(reader.read(stream, at, out.data(), option));
          for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i]) && out[i] > 0.0) << "at " << at[i];
            if (i > 0) {
              ASSERT_GE(out[i], out[i - 1]) << "at " << at[i];
            }
          }
        }
      }
    }
  }
}

// One boiling point gives a flat curve on every basis: exactly the boiling point on TBP,
// D1160 (an atmospheric equivalent) and D2887 (anchored at TBP 50 %); on D86 the value the
// published 50 % relation gives for it. Duplicates of the component, zero fractions and
// components without a boiling point change nothing.
TEST(DistillationCurves, SingleBoilingPointGivesFlatCurveAtIt) {
  const double tb_K = 371.58;
  const std::vector<Stream> streams = {
      {{1.0}, {tb_K}, {684.0}},
      {{0.2, 0.0, 0.5, 0.3, 0.4}, {tb_K, 500.0, tb_K, tb_K, kE}, {684.0, 700.0, 690.0, kE, 1.0}},
      {{0.0, 0.7, kNaN, -0.2}, {250.0, tb_K, 600.0, 300.0}, {600.0, 684.0, 700.0, 700.0}},
  };
  std::array<double, 7> flatTbp;
  flatTbp.fill(tb_K);
  std::array<double, 7> d86Points{};
  ASSERT_TRUE(API3A11_TBPtoD86(flatTbp.data(), d86Points.data()));

  const std::vector<double> at = sweep();
  for (std::size_t s = 0; s < streams.size(); ++s) {
    for (const NamedReader& reader : readers()) {
      for (int option : {1, 0}) {
        SCOPED_TRACE("stream " + std::to_string(s) + ", " + reader.name + ", option " +
                     std::to_string(option));
        std::vector<double> out(at.size(), kE);
        ASSERT_TRUE(reader.read(streams[s], at, out.data(), option));
        const double expected = std::string(reader.name) == "D86" ? d86Points[3] : tb_K;
        for (double t : out) EXPECT_NEAR(t, expected, 1e-9);
        EXPECT_EQ(*std::min_element(out.begin(), out.end()),
                  *std::max_element(out.begin(), out.end()));
      }
    }
  }
}

// A narrow-boiling stream stays within a kelvin or so of its boiling range on every basis:
// no slope grows out of it and no spike at the ends.
TEST(DistillationCurves, NarrowBoilingStreamStaysFlat) {
  Stream narrow{{0.3, 0.4, 0.3}, {450.0, 450.05, 450.1}, {750.0, 760.0, 770.0}};
  std::array<double, 7> flatTbp;
  flatTbp.fill(450.05);
  std::array<double, 7> d86Points{};
  ASSERT_TRUE(API3A11_TBPtoD86(flatTbp.data(), d86Points.data()));
  const std::vector<double> at = sweep();
  for (const NamedReader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    std::vector<double> out(at.size(), kE);
    ASSERT_TRUE(reader.read(narrow, at, out.data(), 1));
    const double centre = std::string(reader.name) == "D86" ? d86Points[3] : 450.05;
    for (double t : out) EXPECT_NEAR(t, centre, 1.0);
  }
}

// Worked example (pseudo-components of a naphtha-kerosene cut): centroids at 5, 20, 45, 72.5
// and 92.5 %, straight end extensions, PCHIP between.
TEST(DistillationCurves, TbpCurveReproducesCentroidExample) {
  const Stream stream{{0.10, 0.20, 0.30, 0.25, 0.15}, {320, 360, 400, 440, 490}, {}};
  const std::vector<double> at = {0.0, 0.10, 0.30, 0.50, 0.70, 0.90, 1.0};
  const std::vector<double> expected = {306.67, 334.03, 377.77, 407.20, 435.53, 483.58, 508.75};
  for (const char* name : {"TBP", "TBP cuts"}) {
    SCOPED_TRACE(name);
    const auto& reader =
        *std::find_if(readers().begin(), readers().end(),
                      [name](const NamedReader& r) { return std::string(r.name) == name; });
    std::vector<double> out(at.size(), kE);
    ASSERT_TRUE(reader.read(stream, at, out.data(), 1));
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(out[i], expected[i], 0.005);
  }
}

// Without centroids each component boils over its own interval: the curve joins the corners
// of the perfect-fractionation staircase, starting flat at the lightest boiling point.
TEST(DistillationCurves, IntervalFormJoinsStaircaseCorners) {
  const std::vector<double> fractions = {0.4, 0.6};
  const std::vector<double> boiling = {300.0, 400.0};
  const std::vector<double> at = {0.0, 0.2, 0.4, 0.7, 1.0};
  std::vector<double> out(at.size(), kE);
  ASSERT_TRUE(Blend_TBP(fractions.data(), boiling.data(), 2, out.data(), at.data(), 5, 0, kE, kE));
  const std::vector<double> expected = {300.0, 300.0, 300.0, 350.0, 400.0};
  for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-9);
}

// At the standard points each basis is exactly the published conversion of the library's own
// TBP curve: D86 by API 3A1.1, D2887 by API 3A3.1 on the mass-basis TBP, D1160 by API 3A2.1
// at 10 mmHg between two Maxwell-Bonnell pressure conversions.
TEST(DistillationCurves, AgreeWithPublishedConversionsAtStandardPoints) {
  std::mt19937 random(7);
  const Stream stream = randomStream(random, 25, 300.0, 650.0, 0.0);
  const std::vector<double> sevenPoints = {0.0, 0.10, 0.30, 0.50, 0.70, 0.90, 1.0};
  const std::vector<double> sdPoints = {0.05, 0.10, 0.30, 0.50, 0.70, 0.90, 0.95, 1.0};
  const int n = stream.n();

  std::vector<double> tbp(7), d86(7), expected(7);
  ASSERT_TRUE(Blend_TBP(stream.fractions.data(), stream.boiling_K.data(), n, tbp.data(),
                        sevenPoints.data(), 7, 1, kE, kE));
  ASSERT_TRUE(Blend_D86Option(stream.fractions.data(), stream.boiling_K.data(), n, d86.data(),
                              sevenPoints.data(), 7, 1));
  ASSERT_TRUE(API3A11_TBPtoD86(tbp.data(), expected.data()));
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(d86[i], expected[i], 1e-9) << "D86 point " << i;

  std::vector<double> d1160(7), tbp10(7), d1160at10(7);
  ASSERT_TRUE(Blend_D1160(stream.fractions.data(), stream.boiling_K.data(), n, d1160.data(),
                          sevenPoints.data(), 7, 1));
  for (int i = 0; i < 7; ++i) tbp10[i] = API5A119_BoilingPointAtPressure(tbp[i], 10.0, 12.0);
  ASSERT_TRUE(API3A21_TBPtoD1160_10mmHg(tbp10.data(), d1160at10.data()));
  for (int i = 0; i < 7; ++i) {
    EXPECT_NEAR(d1160[i], API5A119_NormalBoilingPoint(d1160at10[i], 10.0, 12.0), 1e-6)
        << "D1160 point " << i;
  }

  std::vector<double> mass(stream.fractions.size());
  for (std::size_t i = 0; i < mass.size(); ++i) {
    mass[i] = stream.fractions[i] * stream.density_kg_m3[i];
  }
  std::vector<double> massTbp(8), sd(8), expectedSd(8);
  ASSERT_TRUE(Blend_TBP(mass.data(), stream.boiling_K.data(), n, massTbp.data(), sdPoints.data(), 8,
                        1, kE, kE));
  ASSERT_TRUE(API3A31_TBPtoD2887(massTbp.data(), expectedSd.data()));
  const std::vector<double> molecularWeights(stream.fractions.size(), 100.0);
  ASSERT_TRUE(Blend_ModifiedD2887(stream.fractions.data(), stream.boiling_K.data(), n, sd.data(),
                                  sdPoints.data(), 8, molecularWeights.data(),
                                  stream.density_kg_m3.data(), 0, 1, 1));
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(sd[i], expectedSd[i], 1e-9) << "D2887 point " << i;
}

// D2887 weighs components by mass: making the heavy end denser moves the curve up, and
// without densities (or with equal ones) it is read on the volume fractions.
TEST(DistillationCurves, D2887IsOnTheMassBasis) {
  const std::vector<double> fractions = {0.5, 0.5};
  const std::vector<double> boiling = {350.0, 550.0};
  const std::vector<double> at = {0.5};
  const std::vector<double> weights = {100.0, 200.0};
  auto d2887At50 = [&](const double* density) {
    double out = kE;
    EXPECT_TRUE(Blend_ModifiedD2887(fractions.data(), boiling.data(), 2, &out, at.data(), 1,
                                    weights.data(), density, 0, 1, 1));
    return out;
  };
  const std::array<double, 2> equal = {700.0, 700.0};
  const std::array<double, 2> denseHeavy = {650.0, 900.0};
  const std::array<double, 2> noneKnown = {kE, kE};
  const std::array<double, 2> oneKnown = {kE, 800.0};
  EXPECT_GT(d2887At50(denseHeavy.data()), d2887At50(equal.data()) + 5.0);
  EXPECT_EQ(d2887At50(noneKnown.data()), d2887At50(equal.data()));
  EXPECT_EQ(d2887At50(oneKnown.data()), d2887At50(equal.data()));
  EXPECT_EQ(d2887At50(nullptr), d2887At50(equal.data()));
}

// Components that cannot take part (zero or negative or non-finite fraction, empty or
// non-finite or non-positive boiling point) are skipped as if absent.
TEST(DistillationCurves, UnusableComponentsAreSkipped) {
  const Stream plain{{0.2, 0.5, 0.3}, {330.0, 420.0, 510.0}, {650.0, 750.0, 850.0}};
  Stream padded = plain;
  const std::vector<std::array<double, 2>> extras = {
      {0.0, 900.0}, {-0.1, 250.0}, {kNaN, 600.0}, {kInf, 600.0}, {0.3, kE},
      {0.3, kNaN},  {0.3, kInf},   {0.3, -40.0},  {0.3, 0.0},    {kE, 400.0}};
  for (const auto& [fraction, boiling] : extras) {
    padded.fractions.insert(padded.fractions.begin() + 1, fraction);
    padded.boiling_K.insert(padded.boiling_K.begin() + 1, boiling);
    padded.density_kg_m3.insert(padded.density_kg_m3.begin() + 1, 700.0);
  }
  // The padded stream's usable fractions no longer sum to one; the curve renormalises.
  for (double& f : padded.fractions) {
    if (f > 0.0 && std::isfinite(f)) f *= 0.5;
  }
  const std::vector<double> at = sweep();
  for (const NamedReader& reader : readers()) {
    if (std::string(reader.name) == "D2887") continue;  // padded densities shift the mass basis
    SCOPED_TRACE(reader.name);
    std::vector<double> expected(at.size()), out(at.size());
    ASSERT_TRUE(reader.read(plain, at, expected.data(), 1));
    ASSERT_TRUE(reader.read(padded, at, out.data(), 1));
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-9);
  }
}

// A requested position that is not a fraction in [0, 1] gets the empty value; the others are
// still read.
TEST(DistillationCurves, UnusableRequestsGiveEmptyPoints) {
  const Stream stream{{0.2, 0.5, 0.3}, {330.0, 420.0, 510.0}, {650.0, 750.0, 850.0}};
  const std::vector<double> at = {kE, -0.01, 0.5, 1.0000001, kNaN, kInf, 0.0, 1.0};
  for (const NamedReader& reader : readers()) {
    SCOPED_TRACE(reader.name);
    std::vector<double> out(at.size(), 0.0);
    ASSERT_TRUE(reader.read(stream, at, out.data(), 1));
    for (std::size_t i = 0; i < 6; ++i) {
      if (i == 2) continue;
      EXPECT_EQ(out[i], kE) << "request " << i;
    }
    for (std::size_t i : {2u, 6u, 7u}) EXPECT_GT(out[i], 0.0) << "request " << i;
  }
}

// Without a curve (no usable component: an all-water stream arrives with every fraction 0) or
// without arrays, every function returns false and writes nothing.
TEST(DistillationCurves, FailuresLeaveOutputsUntouched) {
  struct Case {
    const char* name;
    Stream stream;
    std::vector<double> at;
  };
  const std::vector<Case> cases = {
      {"all fractions zero", {{0.0, 0.0}, {373.15, 400.0}, {1000.0, 700.0}}, {0.5, 0.9}},
      {"no boiling points", {{0.5, 0.5}, {kE, kNaN}, {1000.0, 700.0}}, {0.5, 0.9}},
      {"no components", {{}, {}, {}}, {0.5, 0.9}},
      {"no requests", {{0.5, 0.5}, {373.15, 400.0}, {1000.0, 700.0}}, {}},
  };
  for (const Case& c : cases) {
    for (const NamedReader& reader : readers()) {
      SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
      std::vector<double> out(2, 123.0);
      EXPECT_FALSE(reader.read(c.stream, c.at, out.data(), 1));
      EXPECT_EQ(out, std::vector<double>(2, 123.0));
    }
  }
  const std::vector<double> fractions = {1.0};
  const std::vector<double> boiling = {400.0};
  const std::vector<double> at = {0.5};
  double out = 123.0;
  EXPECT_FALSE(Blend_TBP(nullptr, boiling.data(), 1, &out, at.data(), 1, 1, kE, kE));
  EXPECT_FALSE(Blend_TBP(fractions.data(), nullptr, 1, &out, at.data(), 1, 1, kE, kE));
  EXPECT_FALSE(Blend_D86Option(fractions.data(), boiling.data(), 1, &out, nullptr, 1, 1));
  EXPECT_FALSE(Blend_D1160(fractions.data(), boiling.data(), 1, nullptr, at.data(), 1, 1));
  EXPECT_FALSE(Blend_GetTBPCutsFromNBP(&out, at.data(), 1, boiling.data(), nullptr, 1, 1));
  EXPECT_FALSE(Blend_ModifiedD2887(nullptr, boiling.data(), 1, &out, at.data(), 1, nullptr, nullptr,
                                   0, 1, 1));
  EXPECT_EQ(out, 123.0);
  EXPECT_FALSE(API3A31_TBPtoD2887(nullptr, &out));
}

TEST(DistillationCurves, EndPointPairIsLeftAsGiven) {
  std::array<double, 2> percentages = {0.0, 100.0};
  CheckIBPFBP(percentages.data(), 2);
  EXPECT_EQ(percentages, (std::array<double, 2>{0.0, 100.0}));
  std::array<double, 2> fractions = {0.0, 1.0};
  CheckIBPFBP(fractions.data(), 2);
  EXPECT_EQ(fractions, (std::array<double, 2>{0.0, 1.0}));
  CheckIBPFBP(nullptr, 2);
}

}  // namespace
