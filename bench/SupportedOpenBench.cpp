// SPDX-License-Identifier: MIT
// A supported-devices open and close over 10, 100 and 1000 registration
// files, and over one registration file of 1 MiB, beside the plainest C
// program doing the same work in the same process (bench/floor) and beside
// listing the registration directory and reading every file in it.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchSupport.h"
#include "minimal.h"
#include "zuVarnok.h"

namespace {

constexpr int kProductsPerFile = 8;
constexpr int64_t kOneMiB = -1;  // the argument of the root with one 1 MiB file

const zubench::BenchRoot& rootWith(int64_t files) {
  static std::map<int64_t, std::unique_ptr<zubench::BenchRoot>> roots;
  auto& root = roots[files];
  if (!root) {
    root = std::make_unique<zubench::BenchRoot>();
    if (files == kOneMiB) {
      root->write("system/shared/zuVarnok/large.mir", zubench::registrationText(1u << 20));
    } else {
      zubench::writeRegistrationFiles(*root, static_cast<int>(files), kProductsPerFile);
    }
  }
  root->use();
  return *root;
}

const char* driverOf(int64_t files) { return files == kOneMiB ? "drv0" : "bench0"; }

void SupportedOpenClose(benchmark::State& state) {
  rootWith(state.range(0));
  for (auto _ : state) {
    ViSession session = 0;
    ViInt32 count = 0;
    if (zuVarnok_OpenSupportedDevicesSession(driverOf(state.range(0)), &session, &count) != 0 || count == 0) {
      state.SkipWithError("open failed");
      break;
    }
    zuVarnok_CloseInstalledDevicesSession(session);
  }
}

void MinimalSupported(benchmark::State& state) {
  const zubench::BenchRoot& root = rootWith(state.range(0));
  for (auto _ : state) {
    minimal_result result{};
    if (minimal_supported(root.path().c_str(), driverOf(state.range(0)), &result) == 0) {
      state.SkipWithError("the floor found no products");
      break;
    }
    minimal_free(&result);
  }
}

void ListAndReadRegistrations(benchmark::State& state) {
  const zubench::BenchRoot& root = rootWith(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(zubench::listAndReadEvery(root.registrationDirectory()));
}

void sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(10)->Arg(100)->Arg(1000)->Arg(kOneMiB)->Unit(benchmark::kMillisecond);
  zubench::withMin(benchmark);
}

BENCHMARK(SupportedOpenClose)->Apply(sizes);
BENCHMARK(MinimalSupported)->Apply(sizes);
BENCHMARK(ListAndReadRegistrations)->Apply(sizes);

}  // namespace
