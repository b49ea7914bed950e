// SPDX-License-Identifier: MIT
// One description looked up in a 30 MB explanation file (the code defined
// last), beside one fgets pass over the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "zuxlator/ExplanationFile.h"

namespace {

constexpr size_t kFileBytes = 30u * 1000 * 1000;
constexpr int32_t kLastCode = -1;

const zubench::BenchRoot& root() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\">\r\n<zudocument>\r\n";
    text.reserve(kFileBytes + 4096);
    for (int32_t code = -1000000; text.size() < kFileBytes; ++code) {
      text += "<zucomment>\r\nDefinitions of one component, kept in this file.\r\n</zucomment>\r\n"
              "<zuerror code=\"" + std::to_string(code) + "\">\r\n"
              "The operation could not be completed because a resource was not available.\r\n"
              "Check the configuration and try again.\r\n</zuerror>\r\n";
    }
    text += "<zuerror code=\"" + std::to_string(kLastCode) + "\">\r\nThe last description.\r\n</zuerror>\r\n"
            "</zudocument>\r\n";
    made->write("system/errors/English/large.txt", text);
  }
  made->use();
  return *made;
}

void LookUpLastDescription(benchmark::State& state) {
  root();
  for (auto _ : state) {
    std::string description;
    zuerr::Status status;
    zuxlator::parseFile("C:\\ZU-RT\\SYSTEM\\errors\\English\\large.txt", kLastCode, description, status);
    if (status.isError() || description != "The last description.") state.SkipWithError("not found");
    benchmark::DoNotOptimize(description);
  }
}

// Floor: the file read line by line into a 1024-byte buffer.
void FgetsPass(benchmark::State& state) {
  const std::string path = (root() / "system/errors/English/large.txt").string();
  char line[1024];
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    size_t lines = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) ++lines;
    std::fclose(file);
    benchmark::DoNotOptimize(lines);
  }
}

// Floor: the file read in 1 MiB blocks, each searched for the code's tag
// (the end of each block is kept for the next search, so a tag split
// between two blocks is found).
void ReadAndMemmem(benchmark::State& state) {
  const std::string path = (root() / "system/errors/English/large.txt").string();
  const std::string tag = "<zuerror code=\"" + std::to_string(kLastCode) + "\">";
  std::vector<char> block((1u << 20) + tag.size());
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "rb");
    size_t kept = 0;
    bool found = false;
    while (!found) {
      const size_t n = std::fread(block.data() + kept, 1, block.size() - kept, file);
      if (n == 0) break;
      const size_t total = kept + n;
      found = ::memmem(block.data(), total, tag.data(), tag.size()) != nullptr;
      kept = std::min(tag.size() - 1, total);
      std::memmove(block.data(), block.data() + total - kept, kept);
    }
    std::fclose(file);
    if (!found) state.SkipWithError("not found");
  }
}

BENCHMARK(ReadAndMemmem)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(LookUpLastDescription)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(FgetsPass)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
