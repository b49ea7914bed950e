// SPDX-License-Identifier: MIT
// An installed-devices open and close over N simulated devices, beside
// listing and reading their description files, and the heap a session of
// N devices holds per device. The service keeps the root of a process's
// first installed open, so one run measures one N: --devices=N (100).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "BenchSupport.h"
#include "zuVarnok.h"

namespace {

constexpr int kProducts = 10;
int devices = 100;

const zubench::BenchRoot& root() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    zubench::writeInstalledDevices(*made, devices, kProducts);
    zubench::letFilesSettle();
  }
  return *made;
}

bool openBench(benchmark::State& state, ViSession& session) {
  ViInt32 count = 0;
  if (zuVarnok_OpenInstalledDevicesSession("benchDmm", &session, &count) == 0 && count == devices) return true;
  state.SkipWithError("open failed or listed another number of devices");
  return false;
}

void InstalledOpenClose(benchmark::State& state) {
  root();
  for (auto _ : state) {
    ViSession session = 0;
    if (!openBench(state, session)) break;
    zuVarnok_CloseInstalledDevicesSession(session);
  }
  state.counters["devices"] = devices;
}

void ListAndReadDescriptions(benchmark::State& state) {
  const zubench::BenchRoot& fixture = root();
  for (auto _ : state) benchmark::DoNotOptimize(zubench::listAndReadEvery(fixture.devicesDirectory()));
  state.counters["devices"] = devices;
}

// The heap an open session holds, shared out over its devices.
void SessionMemory(benchmark::State& state) {
  root();
  double perDevice = 0;
  for (auto _ : state) {
    const size_t before = zubench::heapInUse();
    ViSession session = 0;
    if (!openBench(state, session)) break;
    perDevice = static_cast<double>(zubench::heapInUse() - before) / devices;
    zuVarnok_CloseInstalledDevicesSession(session);
  }
  state.counters["bytes_per_device"] = perDevice;
  state.counters["devices"] = devices;
}

BENCHMARK(InstalledOpenClose)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(ListAndReadDescriptions)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(SessionMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return zubench::mainWithDevices(argc, argv, devices); }
