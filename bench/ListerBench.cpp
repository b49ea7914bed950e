// The command-line lister's whole process, `zuvarnok installed exampleDmm`
// over a root of its own, beside the whole process of `lspci`.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchSupport.h"

namespace {

const zubench::BenchRoot& root() {
  static std::unique_ptr<zubench::BenchRoot> made;
  if (!made) {
    made = std::make_unique<zubench::BenchRoot>();
    std::filesystem::copy(ZU_SOURCE_DIR "/examples/root", made->path(), std::filesystem::copy_options::recursive);
  }
  made->use();
  return *made;
}

// An iteration is the quickest of a few runs: a whole process is easily
// held up by others on a busy machine, and both commands are timed alike.
void measure(benchmark::State& state, const std::vector<std::string>& command) {
  constexpr int kRuns = 5;
  for (auto _ : state) {
    double best = -1;
    for (int run = 0; run < kRuns; ++run) {
      const double seconds = zubench::runProgramSeconds(command);
      if (seconds < 0) {
        best = -1;
        break;
      }
      if (best < 0 || seconds < best) best = seconds;
    }
    if (best < 0) {
      state.SkipWithError((command[0] + " failed").c_str());
      break;
    }
    state.SetIterationTime(best);
  }
}

void ListerInstalled(benchmark::State& state) {
  root();
  measure(state, {(zubench::buildDirectory() / "bin/zuvarnok").string(), "installed", "exampleDmm"});
}

void Lspci(benchmark::State& state) {
  const std::string lspci = zubench::findOnPath("lspci");
  if (lspci.empty()) {
    state.SkipWithError("lspci is not installed (Debian package pciutils)");
    return;
  }
  measure(state, {lspci});
}

BENCHMARK(ListerInstalled)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);
BENCHMARK(Lspci)->UseManualTime()->Unit(benchmark::kMillisecond)->Apply(zubench::withMin);

}  // namespace
