// SPDX-License-Identifier: MIT
#pragma once
// What the benchmarks share: fixture roots they build for themselves, the
// texts that fill them, and a few measurements the library has no part in.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempRoot.h"

namespace zubench {

// A fresh installation root; ZU_RT_ROOT points at it while it lives, or
// again after use().
class BenchRoot : public zutest::TempRoot {
 public:
  void use() const;
  std::filesystem::path registrationDirectory() const { return *this / "system/shared/zuVarnok"; }
  std::filesystem::path devicesDirectory() const { return *this / "system/zusysapi/devices"; }
};

// One registration block of `driver` with Samplex products numbered from
// firstProduct, each with a model name.
std::string registrationBlock(const std::string& driver, uint32_t firstProduct, int products);

// At least `bytes` of registration text: blocks of many drivers, product
// numbers from the 16-bit range the way hardware products are numbered.
std::string registrationText(size_t bytes);
size_t productCount(const std::string& registrationText);

// A simulated device of the system configuration service, found for the
// product number; off the PXI bus and without an identifier of its own,
// so any number of them fit the device-number cache.
std::string deviceDescription(uint32_t product, int index);

// Writes `count` registration files, one driver each (bench0 ... benchN-1),
// every driver with `productsPerFile` products.
void writeRegistrationFiles(const BenchRoot& root, int count, int productsPerFile);
// Writes the registration of driver "benchDmm" for `products` product
// numbers from 0x1000, its version file, and `devices` description files
// cycling through those products.
void writeInstalledDevices(const BenchRoot& root, int devices, int products);

// Waits until files just written are older than the two seconds within
// which the library and the service do not trust a file's times to show a
// change, so that what is measured is the steady state, not the first reads.
void letFilesSettle();

// Floor: lists the directory and reads every file in it, the way a caller
// that only wanted the bytes would.
size_t listAndReadEvery(const std::filesystem::path& directory);

// Wall time of one run of a program, its output thrown away; negative when
// it could not be started or failed. With maxResidentKib, also the most
// memory the process had resident.
double runProgramSeconds(const std::vector<std::string>& arguments, long* maxResidentKib = nullptr);

// Each iteration's manual time is the quickest of five runs of the program:
// a whole process is easily held up by others on a busy machine, and every
// command is timed alike. A failed run ends the benchmark with an error.
void measureProgram(benchmark::State& state, const std::vector<std::string>& command);
// What a program writes to standard output, "" when it could not be
// started or failed.
std::string programOutput(const std::vector<std::string>& arguments);
// The full path of a program found on PATH, or "" when there is none.
std::string findOnPath(const std::string& program);

// Bytes the main heap holds now.
size_t heapInUse();

// Adds the statistic the report reads, the minimum of the repetitions
// (use with ->Apply).
void withMin(benchmark::internal::Benchmark* benchmark);

// The main of a program measuring one number of devices: takes
// --devices=N (into `devices`) besides Google Benchmark's options.
int mainWithDevices(int argc, char** argv, int& devices);

// The folder that holds the built programs and libraries (bin/, lib/).
std::filesystem::path buildDirectory();

}  // namespace zubench
