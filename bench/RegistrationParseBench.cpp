// SPDX-License-Identifier: MIT
// Parsing 1 MiB and 10 MiB of registration text, beside one pass over the
// same bytes that only sorts each into the lexer's byte classes.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "BenchSupport.h"
#include "zuslid/MirParser.h"

namespace {

// Times the registration parser against a floor of one table lookup per byte. Both benchmarks take
// a size in MiB as their argument and get their input from text(), which generates a size on first
// request and keeps it, so both read the same bytes and generation stays outside the timed loops.
// Both report bytes processed, which makes their throughputs directly comparable.
constexpr size_t kMiB = 1024 * 1024;

const std::string& text(int64_t mebibytes) {
  // The argument is the index, so 11 slots serve sizes 0 to 10; a larger Arg needs a larger array.
  static std::string texts[11];
  std::string& text = texts[mebibytes];
  if (text.empty()) text = zubench::registrationText(static_cast<size_t>(mebibytes) * kMiB);
  return text;
}

void Parse(benchmark::State& state) {
  const std::string& input = text(state.range(0));
  for (auto _ : state) {
    // New outputs for each pass keep results from piling up; their construction and destruction
    // are part of the measured time.
    zuslid::MirParser parser;
    zuslid::Registrations registrations;
    zuslid::NameTable names;
    std::vector<uint32_t> experts;
    bool samplex = false, daq = false, api = false;
    zuerr::Status status;
    parser.parse(input.c_str(), registrations, names, experts, samplex, daq, api, status);
    if (status.isError()) state.SkipWithError(status.contextText());
    benchmark::DoNotOptimize(registrations.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
  state.counters["products"] = static_cast<double>(zubench::productCount(input));
}

enum ByteClass : uint8_t { kEnd, kIdentifier, kSpace, kDelimiter, kSlash, kInvalid, kClassCount };

constexpr std::array<uint8_t, 256> byteClasses() {
  std::array<uint8_t, 256> classes{};
  // Byte 0 is left out and keeps the initial zero, which is kEnd.
  for (int b = 1; b < 256; ++b) {
    const bool identifier = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                            b == '-' || b >= 0x80;
    if (identifier) classes[b] = kIdentifier;
    else if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == ',') classes[b] = kSpace;
    else if (b == '(' || b == ')') classes[b] = kDelimiter;
    else if (b == '/') classes[b] = kSlash;
    else classes[b] = kInvalid;
  }
  return classes;
}

// Floor: every byte classified once, the counts kept so nothing is skipped.
void ByteClassPass(benchmark::State& state) {
  static constexpr std::array<uint8_t, 256> kClasses = byteClasses();
  const std::string& input = text(state.range(0));
  for (auto _ : state) {
    std::array<size_t, kClassCount> counts{};
    // The unsigned type matters: as a signed char, byte 0xC3 would be -61 and index before the
    // table.
    for (const unsigned char byte : input) ++counts[kClasses[byte]];
    benchmark::DoNotOptimize(counts);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK(Parse)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(ByteClassPass)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
