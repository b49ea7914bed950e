// SPDX-License-Identifier: MIT
// zuVarnok_IsConfigurationCurrent where the service hears no udev events
// (no udevd, a user namespace), so that a call may look at sysfs itself:
// a call as it comes (at most one look per gap for the process) beside the
// same call on a supported-devices session, which never looks, and a call that looks every time
// (each one after the gap) beside the bare listing of the two sysfs
// directories the look reads. Where events are heard, both calls read the
// counter alone.
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "zuVarnok.h"
#include "zusysapi.h"

namespace {

constexpr const char* kDriver = "benchDmm";

// A root whose hardware.ini names a vendor, so that the look compares a set.
ViSession openSession(benchmark::State& state) {
  static std::unique_ptr<zubench::BenchRoot> root;
  if (!root) {
    root = std::make_unique<zubench::BenchRoot>();
    root->write("system/shared/zuVarnok/benchDmm.mir", zubench::registrationBlock(kDriver, 0x1000, 10));
    root->write("system/zusysapi/hardware.ini", "pci_vendors = 8086, 1022, 1af4, 10de\nusb_vendors = 1d6b\n");
  }
  root->use();
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenInstalledDevicesSession(kDriver, &session, &count) != 0) state.SkipWithError("open failed");
  return session;
}

bool current(benchmark::State& state, ViSession session) {
  ViBoolean answer = 0;
  if (zuVarnok_IsConfigurationCurrent(session, &answer) != 0) state.SkipWithError("IsConfigurationCurrent failed");
  return answer != 0;
}

void IsCurrent(benchmark::State& state) {
  const ViSession session = openSession(state);
  for (auto _ : state) benchmark::DoNotOptimize(current(state, session));
  zuVarnok_CloseInstalledDevicesSession(session);
}

// Floor: the same export on a supported-devices session, which is always
// current: the call's frame and handle without any look.
void IsCurrentOfASupportedSession(benchmark::State& state) {
  zuVarnok_CloseInstalledDevicesSession(openSession(state));  // the root, and the framework made
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenSupportedDevicesSession(kDriver, &session, &count) != 0) state.SkipWithError("open failed");
  for (auto _ : state) benchmark::DoNotOptimize(current(state, session));
  zuVarnok_CloseInstalledDevicesSession(session);
}

void pastTheGap(benchmark::State& state) {
  state.PauseTiming();
  std::this_thread::sleep_for(std::chrono::microseconds(kZuSysCheckGapMs * 1000 + 100));
  state.ResumeTiming();
}

void IsCurrentLookingEachTime(benchmark::State& state) {
  const ViSession session = openSession(state);
  for (auto _ : state) {
    pastTheGap(state);
    benchmark::DoNotOptimize(current(state, session));
  }
  zuVarnok_CloseInstalledDevicesSession(session);
}

// Floor: the two directory listings a look cannot do without.
void SysfsListings(benchmark::State& state) {
  for (auto _ : state) {
    pastTheGap(state);
    size_t entries = 0;
    for (const char* dir : {"/sys/bus/pci/devices", "/sys/bus/usb/devices"}) {
      DIR* listing = ::opendir(dir);
      if (listing == nullptr) continue;
      while (::readdir(listing) != nullptr) ++entries;
      ::closedir(listing);
    }
    benchmark::DoNotOptimize(entries);
  }
}

BENCHMARK(IsCurrent)->Apply(zubench::withMin);
BENCHMARK(IsCurrentOfASupportedSession)->Apply(zubench::withMin);
BENCHMARK(IsCurrentLookingEachTime)->Apply(zubench::withMin);
BENCHMARK(SysfsListings)->Apply(zubench::withMin);

}  // namespace
