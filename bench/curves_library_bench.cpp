// The calculation library's curve functions on their own, without the engine around them:
// one curve built and read per call, at the point counts the engine asks for.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "calclib/quillon.h"

namespace {

struct Stream {
  std::vector<double> fractions;
  std::vector<double> boiling_K;
  std::vector<double> density_kg_m3;
  std::vector<double> molecularWeights;
};

Stream makeStream(int n) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> boiling(250.0, 800.0);
  std::uniform_real_distribution<double> amount(0.0, 1.0);
  Stream s;
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    s.boiling_K.push_back(boiling(random));
    s.fractions.push_back(amount(random));
    s.density_kg_m3.push_back(600.0 + 0.4 * (s.boiling_K.back() - 250.0));
    s.molecularWeights.push_back(s.boiling_K.back() / 3.0);
    total += s.fractions.back();
  }
  for (double& f : s.fractions) f /= total;
  return s;
}

const std::vector<double> kOnePoint = {0.5};
const std::vector<double> kSevenPoints = {0.01, 0.10, 0.30, 0.50, 0.70, 0.90, 1.0};

void tbpOnePoint(benchmark::State& state) {
  const Stream s = makeStream(static_cast<int>(state.range(0)));
  double out = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Blend_TBP(s.fractions.data(), s.boiling_K.data(),
                                       static_cast<int>(s.fractions.size()), &out, kOnePoint.data(),
                                       1, 1, -32767.0, -32767.0));
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(tbpOnePoint)->Arg(20)->Arg(200)->Arg(2000)->Complexity();

void d86SevenPoints(benchmark::State& state) {
  const Stream s = makeStream(static_cast<int>(state.range(0)));
  std::vector<double> out(kSevenPoints.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(Blend_D86Option(s.fractions.data(), s.boiling_K.data(),
                                             static_cast<int>(s.fractions.size()), out.data(),
                                             kSevenPoints.data(), 7, 1));
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(d86SevenPoints)->Arg(20)->Arg(200)->Arg(2000)->Complexity();

void d2887OnePoint(benchmark::State& state) {
  const Stream s = makeStream(static_cast<int>(state.range(0)));
  double out = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Blend_ModifiedD2887(
        s.fractions.data(), s.boiling_K.data(), static_cast<int>(s.fractions.size()), &out,
        kOnePoint.data(), 1, s.molecularWeights.data(), s.density_kg_m3.data(), 0, 1, 1));
    benchmark::DoNotOptimize(out);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(d2887OnePoint)->Arg(20)->Arg(200)->Arg(2000)->Complexity();

}  // namespace

BENCHMARK_MAIN();
