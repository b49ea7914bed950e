// SPDX-License-Identifier: MIT
// An installed-devices session over 125 to 1000 mocked PCI functions of a
// configured vendor, beside a bare libudev enumeration that reads the same
// attributes of the same functions, in the same run. The session should
// take at most twice as long as the bare enumeration, and both should grow
// linearly: the time per function (per_function) stays flat.
//
// Every function is read; one in four has the product number the driver
// registers, so at 1000 functions 250 are listed (the device-number cache
// holds 512 devices). Both sides pay for umockdev's preload library, which
// turns every file access below /sys into one below the test bed.
//
// Runs itself again with umockdev's preload library when started without it.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <libudev.h>
#include <stdlib.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "UmockdevPreload.h"
#include "zuVarnok.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSizes[] = {125, 250, 500, 1000};

// One test bed per size, all made before the first session, so that no
// device is added while the service's monitor listens.
std::map<int, std::string>& testbedDirs() {
  static std::map<int, std::string> dirs;
  return dirs;
}

void makeTestbeds() {
  for (int size : kSizes) {
    UMockdevTestbed* testbed = umockdev_testbed_new();  // kept for the whole run
    std::string records;
    for (int i = 0; i < size; ++i) {
      char address[32];
      std::snprintf(address, sizeof address, "0000:%02x:%02x.%d", 1 + i / 256, (i / 8) % 32, i % 8);
      char ids[320];
      std::snprintf(ids, sizeof ids,
                    "E: PCI_ID=1c2d:7357\nE: PCI_SUBSYS_ID=1c2d:%04X\nE: ID_MODEL_FROM_DATABASE=Card %d\n"
                    "A: vendor=0x1c2d\\n\nA: device=0x7357\\n\nA: subsystem_vendor=0x1c2d\\n\n"
                    "A: subsystem_device=0x%04x\\n\n",
                    0x1000 + i % 4, i, 0x1000 + i % 4);
      records += "P: /devices/pci0000:00/0000:00:1c.0/" + std::string(address) + "\nE: SUBSYSTEM=pci\n" + ids + "\n";
    }
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, records.c_str(), &error)) {
      std::fprintf(stderr, "umockdev: %s\n", error != nullptr ? error->message : "?");
      std::exit(1);
    }
    gchar* root = umockdev_testbed_get_root_dir(testbed);
    testbedDirs()[size] = root;
    g_free(root);
  }
}

void useTestbed(int size) { ::setenv("UMOCKDEV_DIR", testbedDirs().at(size).c_str(), 1); }

fs::path makeRoot() {
  char pattern[] = "/tmp/zu-bench-hardware-XXXXXX";
  const fs::path root = ::mkdtemp(pattern);
  fs::create_directories(root / "system/zusysapi");
  fs::create_directories(root / "system/shared/zuVarnok");
  std::ofstream(root / "system/zusysapi/hardware.ini") << "pci_vendors = 1c2d\n";
  std::ofstream(root / "system/shared/zuVarnok/bench.mir")
      << "(driverRegistration ((version 1) (namesToMatch (bench)) (driverName bench)"
         " (products ((SystemAPIDevices (experts (zu-hardware) 0x1000 Card))))))\n";
  ::setenv("ZU_RT_ROOT", root.c_str(), 1);
  return root;
}

void InstalledOpen(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  useTestbed(size);
  for (auto _ : state) {
    ViSession session = 0;
    ViInt32 count = 0;
    if (zuVarnok_OpenInstalledDevicesSession("bench", &session, &count) != 0 || count != (size + 3) / 4) {
      state.SkipWithError("the open failed or listed the wrong count");
      break;
    }
    zuVarnok_CloseInstalledDevicesSession(session);
  }
  state.counters["per_function"] =
      benchmark::Counter(size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string sysattr(udev_device* device, const char* name) {
  const char* value = udev_device_get_sysattr_value(device, name);
  return value == nullptr ? "" : value;
}

// What the expert reads of each function, with nothing made of it.
void BareEnumeration(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  useTestbed(size);
  for (auto _ : state) {
    udev* context = udev_new();
    udev_enumerate* enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "pci");
    udev_enumerate_scan_devices(enumerate);
    size_t bytes = 0;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
      udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
      if (device == nullptr) continue;
      for (const char* name : {"vendor", "subsystem_vendor", "device", "subsystem_device"})
        bytes += sysattr(device, name).size();
      bytes += std::strlen(udev_device_get_devpath(device));
      const char* model = udev_device_get_property_value(device, "ID_MODEL_FROM_DATABASE");
      bytes += model == nullptr ? 0 : std::strlen(model);
      udev_device_unref(device);
    }
    if (DIR* slots = ::opendir("/sys/bus/pci/slots")) ::closedir(slots);
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["per_function"] =
      benchmark::Counter(size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BareEnumeration)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(InstalledOpen)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1);

// Prints the ratio of the open to the bare enumeration for each size, by
// wall-clock time and by CPU time of the calling thread, which does all the
// work of both and is less disturbed by other load on the machine.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      times_[run.run_name.function_name + "/" + run.run_name.args] = {run.GetAdjustedRealTime(),
                                                                     run.GetAdjustedCPUTime()};
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (int size : kSizes) {
      const std::string n = "/" + std::to_string(size);
      const auto open = times_.find("InstalledOpen" + n);
      const auto bare = times_.find("BareEnumeration" + n);
      if (open != times_.end() && bare != times_.end())
        std::printf("%5d functions: installed open / bare enumeration = %.2f (CPU time %.2f)\n", size,
                    open->second.first / bare->second.first, open->second.second / bare->second.second);
    }
  }

 private:
  std::map<std::string, std::pair<double, double>> times_;  // real, CPU
};

}  // namespace

int main(int argc, char** argv) {
  zubench::runUnderUmockdevPreload(argv);
  makeTestbeds();
  const fs::path root = makeRoot();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
