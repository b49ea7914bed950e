// The first installed open and close of a process, beside a later one in
// the same process; each repetition starts a fresh process (FirstOpenProbe).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int kDevices = 10;
constexpr int kProducts = 10;

struct Times {
  double first = -1;
  double later = -1;
};

Times probe() {
  static std::unique_ptr<zubench::BenchRoot> root;
  if (!root) {
    root = std::make_unique<zubench::BenchRoot>();
    zubench::writeInstalledDevices(*root, kDevices, kProducts);
    zubench::letFilesSettle();
  }
  root->use();
  Times times;
  const std::string program = (zubench::buildDirectory() / "bin/FirstOpenProbe").string();
  FILE* out = ::popen(program.c_str(), "r");
  if (out == nullptr) return times;
  if (std::fscanf(out, "%lf %lf", &times.first, &times.later) != 2) times = Times{};
  if (::pclose(out) != 0) times = Times{};
  return times;
}

void measure(benchmark::State& state, double Times::*which) {
  for (auto _ : state) {
    const Times times = probe();
    if (times.first < 0) {
      state.SkipWithError("the probe failed");
      break;
    }
    state.SetIterationTime(times.*which);
  }
  state.counters["devices"] = kDevices;
}

void FirstInstalledOpen(benchmark::State& state) { measure(state, &Times::first); }
void LaterInstalledOpen(benchmark::State& state) { measure(state, &Times::later); }

BENCHMARK(FirstInstalledOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(LaterInstalledOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
