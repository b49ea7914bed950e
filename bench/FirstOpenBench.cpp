// SPDX-License-Identifier: MIT
// An installed open as users pay for it: the first open and close of a
// process and a later one, each repetition in a fresh process
// (FirstOpenProbe), beside the plainest C program doing the same work in a
// fresh process of its own (bench/floor); the heap the process holds from
// its start with the session open and after it is closed; and the system
// calls each device adds to an open. --devices=N (10).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "BenchSupport.h"

namespace {

constexpr int kProducts = 10;
int devices = 10;

const zubench::BenchRoot& root() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    zubench::writeInstalledDevices(*made, devices, kProducts);
    zubench::letFilesSettle();
  }
  made->use();
  return *made;
}

struct Probe {
  double first = -1;
  double later = -1;
  double heapOpen = 0;
  double heapClosed = 0;
};

Probe probe(const std::string& program) {
  root();
  Probe result;
  std::istringstream out(zubench::programOutput({program, "installed", "benchDmm", "2"}));
  int count = 0;
  if (!(out >> result.first >> result.later >> result.heapOpen >> result.heapClosed >> count) || count != devices)
    return Probe{};
  return result;
}

Probe floor() {
  root();
  Probe result;
  std::istringstream out(
      zubench::programOutput({(zubench::buildDirectory() / "bin/minimal").string(), "installed", "benchDmm", "--time"}));
  if (!(out >> result.first >> result.later)) return Probe{};
  return result;
}

void measure(benchmark::State& state, Probe (*run)(), double Probe::*which) {
  for (auto _ : state) {
    const Probe times = run();
    if (times.first < 0) {
      state.SkipWithError("the probe failed");
      break;
    }
    state.SetIterationTime(times.*which);
  }
  state.counters["devices"] = devices;
}

Probe library() { return probe((zubench::buildDirectory() / "bin/FirstOpenProbe").string()); }

void FirstInstalledOpen(benchmark::State& state) { measure(state, library, &Probe::first); }
void LaterInstalledOpen(benchmark::State& state) { measure(state, library, &Probe::later); }
void MinimalFirstOpen(benchmark::State& state) { measure(state, floor, &Probe::first); }
void MinimalLaterOpen(benchmark::State& state) { measure(state, floor, &Probe::later); }

// Heap from process start, shared out over the devices.
void HeapFromProcessStart(benchmark::State& state) {
  Probe last;
  for (auto _ : state) {
    last = library();
    if (last.first < 0) {
      state.SkipWithError("the probe failed");
      return;
    }
  }
  state.counters["bytes_per_device_open"] = last.heapOpen / devices;
  state.counters["bytes_per_device_closed"] = last.heapClosed / devices;
  state.counters["devices"] = devices;
}

// System calls of the whole process (every thread) under strace.
double systemCalls(int opens) {
  const std::string strace = zubench::findOnPath("strace");
  if (strace.empty()) return -1;
  root();
  const std::string log = (root() / "strace.txt").string();
  const std::string probe = (zubench::buildDirectory() / "bin/FirstOpenProbe").string();
  if (zubench::programOutput({strace, "-f", "-c", "-o", log, probe, "installed", "benchDmm", std::to_string(opens)})
          .empty())
    return -1;
  FILE* file = std::fopen(log.c_str(), "r");
  if (file == nullptr) return -1;
  char line[512];
  double calls = -1;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strstr(line, " total") == nullptr) continue;
    std::istringstream words(line);
    std::string percent, seconds, perCall;
    words >> percent >> seconds >> perCall >> calls;
  }
  std::fclose(file);
  return calls;
}

// The report divides the difference between two numbers of devices.
void SystemCallsOfOpens(benchmark::State& state) {
  double one = -1, two = -1;
  for (auto _ : state) {
    one = systemCalls(1);
    two = systemCalls(2);
  }
  if (one < 0 || two < 0) {
    state.SkipWithError("strace is not installed or the probe failed under it");
    return;
  }
  state.counters["first_open"] = one;
  state.counters["later_open"] = two - one;
  state.counters["devices"] = devices;
}

BENCHMARK(FirstInstalledOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(LaterInstalledOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(MinimalFirstOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(MinimalLaterOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(HeapFromProcessStart)->Iterations(1);
BENCHMARK(SystemCallsOfOpens)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return zubench::mainWithDevices(argc, argv, devices); }
