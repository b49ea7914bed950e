// SPDX-License-Identifier: MIT
// Error texts through the exports: zuVarnok_GetExtendedErrorInfo for the
// stored failure (first call, repeated call, the size query followed by the
// call) and a failing _Wirebench getter (a failure not described before,
// and the same failure again), beside creating a Lua state, opening its
// standard libraries and closing it.
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuVarnok.h"

namespace {

constexpr ViSession kClosedHandle = 0x7777;
constexpr const char* kExplanations =
    "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"-50300\">\nThe traditional DAQ devices could not be"
    " listed.\n</zuerror>\n</zudocument>\n";

// Two roots alike, each with explanation files and a driver of
// traditional DAQ devices whose listing fails: the first failure of the
// process, stored, is described from the explanation files.
struct Roots {
  zubench::BenchRoot one;
  zubench::BenchRoot other;
  bool onOther = false;
};

Roots& roots() {
  static std::unique_ptr<Roots> made;
  if (!made) {
    made = std::make_unique<Roots>();
    for (const zubench::BenchRoot* root : {&made->one, &made->other}) {
      root->write("system/shared/zuVarnok/benchDaq.mir",
                  "(driverRegistration ((version 1) (namesToMatch (benchDaq)) (driverName benchDaq)"
                  " (products ((TraditionalDAQDevices (0x24C PXI-K40))))))\n");
      root->write("system/zuicfq32/devices.ini", "[fail]\nCfqGetDevices = 1\n");
      root->write("system/errors/English/codes.txt", kExplanations);
      root->write("system/shared/MIerrors/zuVarnok/English/codes.txt", kExplanations);
    }
    made->one.use();
    ViSession session = 0;
    ViInt32 count = 0;
    if (zuVarnok_OpenInstalledDevicesSession("benchDaq", &session, &count) == 0) {
      zuVarnok_CloseInstalledDevicesSession(session);
    }
    zubench::letFilesSettle();
  }
  return *made;
}

void root() {
  Roots& both = roots();
  both.one.use();
  both.onOther = false;
}

// Makes the next request a first one: an answer is reused only while
// nothing it was made from has changed, the root among it. (Touching a
// file would do too, but then no answer could be kept for two seconds.)
void changeInputs() {
  Roots& both = roots();
  both.onOther = !both.onOther;
  (both.onOther ? both.other : both.one).use();
}

void ErrorInfoFirstCall(benchmark::State& state) {
  root();
  std::vector<char> text(4096);
  for (auto _ : state) {
    state.PauseTiming();
    changeInputs();
    state.ResumeTiming();
    benchmark::DoNotOptimize(zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(text.size()), text.data()));
  }
}

void ErrorInfoRepeatedCall(benchmark::State& state) {
  root();
  std::vector<char> text(4096);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(text.size()), text.data()));
  }
}

// The two calls of the size protocol for a failure not described before.
void ErrorInfoSizeQueryThenCall(benchmark::State& state) {
  root();
  std::vector<char> text;
  for (auto _ : state) {
    state.PauseTiming();
    changeInputs();
    state.ResumeTiming();
    const ViInt32 size = zuVarnok_GetExtendedErrorInfo(0, nullptr);
    text.resize(static_cast<size_t>(size));
    benchmark::DoNotOptimize(zuVarnok_GetExtendedErrorInfo(size, text.data()));
  }
}

// Each call asks for another attribute a device lacks: a new failure.
void WirebenchFailingGetterFirstTime(benchmark::State& state) {
  root();
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenSupportedDevicesSession("benchDaq", &session, &count) != 0 || count != 1) {
    state.SkipWithError("open failed");
    return;
  }
  char value[64];
  std::vector<char> text(4096);
  ViInt32 attribute = 1000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(
        session, 0, ++attribute, sizeof value, value, static_cast<ViInt32>(text.size()), text.data()));
  }
  zuVarnok_CloseInstalledDevicesSession(session);
}

void WirebenchFailingGetterRepeated(benchmark::State& state) {
  root();
  char value[64];
  std::vector<char> text(4096);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zuVarnok_GetInstalledDeviceAttributeViString_Wirebench(
        kClosedHandle, 0, ZUVARNOK_ATTR_MODEL_NAME, sizeof value, value, static_cast<ViInt32>(text.size()),
        text.data()));
  }
}

void BareLuaState(benchmark::State& state) {
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    benchmark::DoNotOptimize(L);
    lua_close(L);
  }
}

// The first error text of a fresh process, beside the first Lua state of
// a fresh process; each repetition starts the probe anew.
void probeSeconds(benchmark::State& state, const std::vector<std::string>& arguments) {
  root();
  for (auto _ : state) {
    const std::string out = zubench::programOutput(arguments);
    double seconds = -1;
    if (std::sscanf(out.c_str(), "%lf", &seconds) != 1 || seconds < 0) {
      state.SkipWithError("the probe failed");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

std::string errorTextProbe() { return (zubench::buildDirectory() / "bin/ErrorTextProbe").string(); }

void FirstErrorTextOfAProcess(benchmark::State& state) { probeSeconds(state, {errorTextProbe(), "error", "benchDaq"}); }
void FirstLuaStateOfAProcess(benchmark::State& state) { probeSeconds(state, {errorTextProbe(), "lua"}); }

BENCHMARK(FirstErrorTextOfAProcess)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(FirstLuaStateOfAProcess)->UseManualTime()->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(ErrorInfoFirstCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(ErrorInfoRepeatedCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(ErrorInfoSizeQueryThenCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(WirebenchFailingGetterFirstTime)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(WirebenchFailingGetterRepeated)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(BareLuaState)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);

}  // namespace
