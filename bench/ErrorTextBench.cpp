// Error texts through the exports: zuVarnok_GetExtendedErrorInfo for the
// stored failure (first call, repeated call, the size query followed by the
// call) and a failing _Wirebench getter, beside creating a Lua state,
// opening its standard libraries and closing it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <lua.hpp>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "zuVarnok.h"

namespace {

constexpr ViSession kClosedHandle = 0x7777;
constexpr const char* kExplanations =
    "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"-1074097807\">\nThe driver version file is missing.\n"
    "</zuerror>\n</zudocument>\n";

// A root with explanation files, and the first failure of the process
// stored: a getter on a handle that names no session.
const zubench::BenchRoot& root() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    made->write("system/errors/English/codes.txt", kExplanations);
    made->write("system/shared/MIerrors/zuVarnok/English/codes.txt", kExplanations);
    ViInt32 value = 0;
    zuVarnok_GetInstalledDeviceAttributeViInt32(kClosedHandle, 0, ZUVARNOK_ATTR_SLOT, &value);
    zubench::letFilesSettle();
  }
  return *made;
}

// Makes the next request a first one: an answer is reused only while
// nothing it was made from has changed.
void changeInputs(const zubench::BenchRoot& fixture) {
  ::utimensat(AT_FDCWD, (fixture / "system").c_str(), nullptr, 0);
}

void ErrorInfoFirstCall(benchmark::State& state) {
  const zubench::BenchRoot& fixture = root();
  std::vector<char> text(4096);
  for (auto _ : state) {
    state.PauseTiming();
    changeInputs(fixture);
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
  const zubench::BenchRoot& fixture = root();
  std::vector<char> text;
  for (auto _ : state) {
    state.PauseTiming();
    changeInputs(fixture);
    state.ResumeTiming();
    const ViInt32 size = zuVarnok_GetExtendedErrorInfo(0, nullptr);
    text.resize(static_cast<size_t>(size));
    benchmark::DoNotOptimize(zuVarnok_GetExtendedErrorInfo(size, text.data()));
  }
}

void WirebenchFailingGetter(benchmark::State& state) {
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

BENCHMARK(ErrorInfoFirstCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(ErrorInfoRepeatedCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(ErrorInfoSizeQueryThenCall)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(WirebenchFailingGetter)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);
BENCHMARK(BareLuaState)->Unit(benchmark::kMicrosecond)->Apply(zubench::withMin);

}  // namespace
