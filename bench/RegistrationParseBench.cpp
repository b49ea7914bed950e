// Parsing a registration file with many distinct names, beside a plain scan
// of the same text: the ratio should stay flat as the names grow in number,
// since interning looks names up through an index.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "zuslid/MirParser.h"

namespace {

std::string manyNames(int64_t count) {
  // Each record copies the block's names to match, so keep that list short
  // and let the model names carry the count.
  std::string text = "(driverRegistration ((version 1) (namesToMatch (dmm DMM-1)) (products ((SamplexDevices (";
  for (int64_t i = 0; i < count; ++i) text += "0x" + std::to_string(i + 1) + " Model-" + std::to_string(i) + " ";
  return text + "))))))";
}

void ParseManyNames(benchmark::State& state) {
  const std::string text = manyNames(state.range(0));
  for (auto _ : state) {
    zuslid::MirParser parser;
    zuslid::Registrations registrations;
    zuslid::NameTable names;
    std::vector<uint32_t> experts;
    bool samplex = false, daq = false, api = false;
    zuerr::Status status;
    parser.parse(text.c_str(), registrations, names, experts, samplex, daq, api, status);
    benchmark::DoNotOptimize(names.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Baseline: one pass over the same bytes looking for parentheses.
void ScanSameText(benchmark::State& state) {
  const std::string text = manyNames(state.range(0));
  for (auto _ : state) {
    size_t parentheses = 0;
    for (const char* p = text.c_str(); (p = std::strpbrk(p, "()")) != nullptr; ++p) ++parentheses;
    benchmark::DoNotOptimize(parentheses);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

BENCHMARK(ParseManyNames)->RangeMultiplier(8)->Range(64, 4096);
BENCHMARK(ScanSameText)->RangeMultiplier(8)->Range(64, 4096);

}  // namespace
