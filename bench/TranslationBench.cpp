// SPDX-License-Identifier: MIT
// The parts of a translation request on the scripted translator, which
// builds a fresh Lua state for every request: creating it, and the
// requests. ErrorTextBench holds the floor, a bare Lua state.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zuerr/Status.h"
#include "zuxlator/Xlator.h"
#include "zuxlatorlua/ScriptedXlator.h"
#include "zuxlatorlua/Settings.h"

namespace {

// Times creating and destroying a scripted translator from the embedded modules, doing the same
// from module sources read from disk, and a full cycle that adds one static and one dynamic
// description request. A translator is released through its own destroy function. The request
// texts are obtained through allocate, where size 0 frees the block and returns null and other
// sizes go to realloc; the benchmark owns the returned texts and must free them.
void* allocate(void* ptr, uint32_t size, void*, zuerr::Status*) {
  if (size == 0) {
    std::free(ptr);
    return nullptr;
  }
  return std::realloc(ptr, size);
}

// Raw literals keep the doubled backslash, which JSON then reads as one; the adjacent pieces join
// into a single string.
constexpr const char* kContext =
    R"({"error_constant":"-250202","file":"atat\\ErrorHandler","line":88,"component":"zuVarnok",)"
    R"("translator":"mxlator_zuVarnok","translator_info":{"is_debug":"0","version":1,"ordered_data":[)"
    R"({"type":"usage","usage":"kUsageTypeAttributeIdentifier","value":19,"value_type":"uint32_t"},)"
    R"({"type":"usage","usage":"Max Index","value":2,"value_type":"uint32_t"}]}})";

zuxlator::Xlator* create() {
  zuerr::Status status;
  return zuxlatorlua::createScriptedXlator(zuxlator::kScriptedXlatorName, zuxlatorlua::kSettingsJson,
                                           &status);
}

void BM_CreateTranslator(benchmark::State& state) {
  for (auto _ : state) {
    zuxlator::Xlator* xlator = create();
    benchmark::DoNotOptimize(xlator);
    xlator->destroy(xlator);
  }
}
BENCHMARK(BM_CreateTranslator);

// The same modules as source text, to weigh the build-time compilation.
void BM_CreateTranslatorFromSource(benchmark::State& state) {
  std::vector<std::string> texts;
  std::vector<zuxlatorlua::EmbeddedModule> modules;
  for (const zuxlatorlua::EmbeddedModule& module : zuxlatorlua::embeddedModules()) {
    std::ifstream in(std::string(ZU_SOURCE_DIR) + "/src/scripts/" + module.name, std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The pointers are taken in a second loop because growing texts may move its strings, and a
  // short string's characters can move with it. From here on texts must stay unchanged while
  // modules is in use.
  for (size_t i = 0; i < texts.size(); ++i) {
    modules.push_back({zuxlatorlua::embeddedModules()[i].name,
                       reinterpret_cast<const unsigned char*>(texts[i].data()), texts[i].size()});
  }
  zuxlatorlua::StateRecipe recipe;
  recipe.modules = modules;
  for (auto _ : state) {
    zuerr::Status status;
    zuxlator::Xlator* xlator = zuxlatorlua::createScriptedXlator(zuxlator::kScriptedXlatorName,
                                                                 zuxlatorlua::kSettingsJson, recipe, &status);
    benchmark::DoNotOptimize(xlator);
    xlator->destroy(xlator);
  }
}
BENCHMARK(BM_CreateTranslatorFromSource);

void BM_StaticAndDynamicRequest(benchmark::State& state) {
  for (auto _ : state) {
    // Creation and destruction are inside the loop, so this time includes what BM_CreateTranslator
    // measures.
    zuxlator::Xlator* xlator = create();
    zuerr::Status status;
    char* text = xlator->getStaticDesc(xlator, -250202, 0, allocate, nullptr, &status);
    char* items = xlator->getDynamicDesc(xlator, kContext, 0, "json1", allocate, nullptr, &status);
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(items);
    // Size 0 selects the free branch, which ignores the two null arguments.
    allocate(text, 0, nullptr, nullptr);
    allocate(items, 0, nullptr, nullptr);
    xlator->destroy(xlator);
  }
}
BENCHMARK(BM_StaticAndDynamicRequest);

}  // namespace
