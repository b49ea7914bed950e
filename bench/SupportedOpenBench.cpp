// A supported-devices open and close over 100 and 1000 registration files,
// beside listing the registration directory and reading every file in it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchSupport.h"
#include "zuVarnok.h"

namespace {

constexpr int kProductsPerFile = 8;

const zubench::BenchRoot& rootWith(int64_t files) {
  static std::map<int64_t, std::unique_ptr<zubench::BenchRoot>> roots;
  auto& root = roots[files];
  if (!root) {
    root = std::make_unique<zubench::BenchRoot>();
    zubench::writeRegistrationFiles(*root, static_cast<int>(files), kProductsPerFile);
  }
  root->use();
  return *root;
}

void SupportedOpenClose(benchmark::State& state) {
  rootWith(state.range(0));
  for (auto _ : state) {
    ViSession session = 0;
    ViInt32 count = 0;
    if (zuVarnok_OpenSupportedDevicesSession("bench0", &session, &count) != 0 || count != kProductsPerFile) {
      state.SkipWithError("open failed");
      break;
    }
    zuVarnok_CloseInstalledDevicesSession(session);
  }
}

void ListAndReadRegistrations(benchmark::State& state) {
  const zubench::BenchRoot& root = rootWith(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(zubench::listAndReadEvery(root.registrationDirectory()));
}

BENCHMARK(SupportedOpenClose)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(ListAndReadRegistrations)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
