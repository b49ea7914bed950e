// SPDX-License-Identifier: MIT
// Integer and text getters on sessions of 10 and 1000 devices, on one
// thread and on T threads (one shared session, or a session each), beside
// std::map<std::string, int>::find plus a short copy on the same threads.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "zuVarnok.h"

namespace {

constexpr const char* kDriver = "benchDmm";

void useRoot(int64_t devices) {
  static std::map<int64_t, std::unique_ptr<zubench::BenchRoot>> roots;
  auto& root = roots[devices];
  if (!root) {
    root = std::make_unique<zubench::BenchRoot>();
    root->write("system/shared/zuVarnok/benchDmm.mir",
                zubench::registrationBlock(kDriver, 0x1000, static_cast<int>(devices)));
  }
  root->use();
}

ViSession openSession(benchmark::State& state) {
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenSupportedDevicesSession(kDriver, &session, &count) != 0 || count != state.range(0)) {
    state.SkipWithError("open failed");
  }
  return session;
}

// The getters walk the devices in order, as a listing does. The session
// is read once the loop has started: thread 0 opens it before the start.
void integerGetters(benchmark::State& state, const std::atomic<ViSession>& opened) {
  const auto devices = static_cast<ViInt32>(state.range(0));
  ViInt32 index = 0;
  ViSession session = 0;
  for (auto _ : state) {
    if (session == 0) session = opened;
    ViInt32 value = 0;
    if (zuVarnok_GetInstalledDeviceAttributeViInt32(session, index, ZUVARNOK_ATTR_PRODUCT_ID, &value) != 0) {
      state.SkipWithError("getter failed");
      break;
    }
    benchmark::DoNotOptimize(value);
    if (++index == devices) index = 0;
  }
}

void textGetters(benchmark::State& state, const std::atomic<ViSession>& opened) {
  const auto devices = static_cast<ViInt32>(state.range(0));
  ViInt32 index = 0;
  ViSession session = 0;
  char text[64];
  for (auto _ : state) {
    if (session == 0) session = opened;
    if (zuVarnok_GetInstalledDeviceAttributeViString(session, index, ZUVARNOK_ATTR_MODEL_NAME, sizeof text,
                                                     text) != 0) {
      state.SkipWithError("getter failed");
      break;
    }
    benchmark::DoNotOptimize(text);
    if (++index == devices) index = 0;
  }
}

// Floor: the same walk over a map from index text to a model name's index.
void mapFinds(benchmark::State& state) {
  const auto devices = static_cast<int>(state.range(0));
  std::map<std::string, int> map;
  std::vector<std::string> keys;
  std::vector<std::string> models;
  for (int i = 0; i < devices; ++i) {
    keys.push_back(std::to_string(i));
    map.emplace(keys.back(), i);
    models.push_back("Model-" + std::to_string(0x1000 + i));
  }
  int index = 0;
  char text[64];
  for (auto _ : state) {
    const auto found = map.find(keys[index]);
    const std::string& model = models[found->second];
    std::memcpy(text, model.c_str(), model.size() + 1);
    benchmark::DoNotOptimize(text);
    if (++index == devices) index = 0;
  }
}

void IntegerGetter(benchmark::State& state) {
  useRoot(state.range(0));
  const std::atomic<ViSession> session{openSession(state)};
  integerGetters(state, session);
  zuVarnok_CloseInstalledDevicesSession(session);
}

void TextGetter(benchmark::State& state) {
  useRoot(state.range(0));
  const std::atomic<ViSession> session{openSession(state)};
  textGetters(state, session);
  zuVarnok_CloseInstalledDevicesSession(session);
}

void MapFind(benchmark::State& state) { mapFinds(state); }

std::atomic<ViSession> shared{0};

// Thread 0 opens before the loop's start barrier and closes after its end.
void TextGetterSharedSession(benchmark::State& state) {
  if (state.thread_index() == 0) {
    useRoot(state.range(0));
    shared = openSession(state);
  }
  textGetters(state, shared);
  if (state.thread_index() == 0) zuVarnok_CloseInstalledDevicesSession(shared);
}

std::atomic<ViSession> each[8];

// Thread 0 opens a session for every thread, so that only it touches the
// environment, and closes them all after the loop.
void TextGetterSessionEach(benchmark::State& state) {
  if (state.thread_index() == 0) {
    useRoot(state.range(0));
    for (int i = 0; i < state.threads(); ++i) each[i] = openSession(state);
  }
  textGetters(state, each[state.thread_index()]);
  if (state.thread_index() == 0) {
    for (int i = 0; i < state.threads(); ++i) zuVarnok_CloseInstalledDevicesSession(each[i]);
  }
}

void MapFindThreads(benchmark::State& state) { mapFinds(state); }

BENCHMARK(IntegerGetter)->Arg(10)->Arg(1000)->Apply(zubench::withMin);
BENCHMARK(TextGetter)->Arg(10)->Arg(1000)->Apply(zubench::withMin);
BENCHMARK(MapFind)->Arg(10)->Arg(1000)->Apply(zubench::withMin);
BENCHMARK(TextGetterSharedSession)->Arg(1000)->ThreadRange(1, 8)->UseRealTime()->Apply(zubench::withMin);
BENCHMARK(TextGetterSessionEach)->Arg(1000)->ThreadRange(1, 8)->UseRealTime()->Apply(zubench::withMin);
BENCHMARK(MapFindThreads)->Arg(1000)->ThreadRange(1, 8)->UseRealTime()->Apply(zubench::withMin);

}  // namespace
