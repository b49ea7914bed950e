// SPDX-License-Identifier: MIT
// What `zuvarnok export` costs a station: its whole process, time and
// resident memory, beside `zuvarnok installed --json ""` of the same root,
// for the sample tree and for 1,000 description-file devices.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int kSample = 0;

const zubench::BenchRoot& root(int devices) {
  static std::map<int, std::unique_ptr<zubench::BenchRoot>> made;
  std::unique_ptr<zubench::BenchRoot>& slot = made[devices];
  if (!slot) {
    slot = std::make_unique<zubench::BenchRoot>();
    if (devices == kSample) {
      std::filesystem::copy(ZU_SOURCE_DIR "/examples/root", slot->path(), std::filesystem::copy_options::recursive);
    } else {
      zubench::writeInstalledDevices(*slot, devices, 10);
      zubench::letFilesSettle();
    }
  }
  slot->use();
  return *slot;
}

std::string lister() { return (zubench::buildDirectory() / "bin/zuvarnok").string(); }

// An iteration is the quickest of `runs` runs, as in the lister's benchmark.
void measure(benchmark::State& state, const std::vector<std::string>& command, int runs) {
  long resident = 0;
  for (auto _ : state) {
    double best = -1;
    for (int run = 0; run < runs; ++run) {
      long kib = 0;
      const double seconds = zubench::runProgramSeconds(command, &kib);
      if (seconds < 0) {
        state.SkipWithError((command[0] + " " + command[1] + " failed").c_str());
        return;
      }
      if (best < 0 || seconds < best) best = seconds;
      resident = std::max(resident, kib);
    }
    state.SetIterationTime(best);
  }
  state.counters["max_resident_kib"] = static_cast<double>(resident);
}

int runsFor(int devices) { return devices >= 100 ? 1 : 5; }

void Export(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  root(devices);
  measure(state, {lister(), "export"}, runsFor(devices));
}

void InstalledJson(benchmark::State& state) {
  const int devices = static_cast<int>(state.range(0));
  root(devices);
  measure(state, {lister(), "--json", "installed", ""}, runsFor(devices));
}

// 0: the sample tree. A resource name may cost a session over every
// driver, so an export can grow with the square of the devices: at 100
// and 1,000 devices one export is one run.
BENCHMARK(Export)->Arg(kSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(InstalledJson)->Arg(kSample)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(Export)->Arg(100)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Apply(zubench::withMin);
BENCHMARK(InstalledJson)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
