// SPDX-License-Identifier: MIT
// The command-line lister's whole process, `zuvarnok installed` and
// `zuvarnok supported`, over the sample root and over a root of 1000
// description-file devices, beside the whole process of the plainest C
// program doing the same work (bench/floor) and of `lspci`; and the lister
// over 200 devices with the RESOURCE column beside the same listing without
// it (the column should cost at most half again).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"

namespace {

constexpr int kSample = 0;
constexpr int kThousand = 1000;

const char* driverOf(int64_t which) { return which == kSample ? "exampleDmm" : "benchDmm"; }

const zubench::BenchRoot& root(int64_t which) {
  static std::unique_ptr<zubench::BenchRoot> sample, thousand;
  auto& made = which == kSample ? sample : thousand;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    if (which == kSample) {
      std::filesystem::copy(ZU_SOURCE_DIR "/examples/root", made->path(), std::filesystem::copy_options::recursive);
    } else {
      zubench::writeInstalledDevices(*made, kThousand, 10);
      zubench::letFilesSettle();
    }
  }
  made->use();
  return *made;
}

std::string lister() { return (zubench::buildDirectory() / "bin/zuvarnok").string(); }
std::string minimal() { return (zubench::buildDirectory() / "bin/minimal").string(); }

void ListerInstalled(benchmark::State& state) {
  root(state.range(0));
  zubench::measureProgram(state, {lister(), "installed", driverOf(state.range(0))});
}

void MinimalInstalled(benchmark::State& state) {
  root(state.range(0));
  zubench::measureProgram(state, {minimal(), "installed", driverOf(state.range(0))});
}

void ListerSupported(benchmark::State& state) {
  root(state.range(0));
  zubench::measureProgram(state, {lister(), "supported", driverOf(state.range(0))});
}

void MinimalSupported(benchmark::State& state) {
  root(state.range(0));
  zubench::measureProgram(state, {minimal(), "supported", driverOf(state.range(0))});
}

// 200 description-file devices of driver benchDmm, their files settled so
// that the resource names are looked up in a kept view, as on an
// installation that is not being changed.
void useTwoHundredDevices() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    zubench::writeInstalledDevices(*made, 200, 20);
    made->write("Shared Memory/slid/.keep", "");  // made by the first open otherwise, within the run
    zubench::letFilesSettle();
  }
  made->use();
}

constexpr const char* kColumns = "NAME,MODEL,SERIAL,SLOT,BUS,SOCKET,NUMBER";

void ListerWithoutResource(benchmark::State& state) {
  useTwoHundredDevices();
  zubench::measureProgram(state, {lister(), "installed", "-o", kColumns, "benchDmm"});
}

void ListerWithResource(benchmark::State& state) {
  useTwoHundredDevices();
  zubench::measureProgram(state, {lister(), "installed", "-o", std::string(kColumns) + ",RESOURCE", "benchDmm"});
}

void Lspci(benchmark::State& state) {
  const std::string lspci = zubench::findOnPath("lspci");
  if (lspci.empty()) {
    state.SkipWithError("lspci is not installed (Debian package pciutils)");
    return;
  }
  zubench::measureProgram(state, {lspci});
}

void roots(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(kSample)->Arg(kThousand)->UseManualTime()->Unit(benchmark::kMillisecond);
  zubench::withMin(benchmark);
}

BENCHMARK(ListerInstalled)->Apply(roots);
BENCHMARK(MinimalInstalled)->Apply(roots);
BENCHMARK(ListerSupported)->Apply(roots);
BENCHMARK(MinimalSupported)->Apply(roots);
BENCHMARK(ListerWithoutResource)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(ListerWithResource)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(Lspci)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
