// SPDX-License-Identifier: MIT
// The lister's whole process over 200 mocked hardware devices (160 PCI
// functions of 20 eight-function cards and 40 USBTMC instruments) with the
// RESOURCE column, beside the same listing without it: the column should
// cost at most half again. Both runs pay for umockdev's preload library in
// the lister, which turns every file access below /sys into one below the
// test bed.
//
// Runs itself again with umockdev's preload library when started without it;
// the lister inherits it and the bed.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <umockdev.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "UmockdevPreload.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCards = 20;        // of eight functions each
constexpr int kInstruments = 40;  // USB

std::string pciRecord(int card, int function) {
  char text[512];
  std::snprintf(text, sizeof text,
                "P: /devices/pci0000:00/0000:00:1c.0/0000:%02x:00.%d\nE: SUBSYSTEM=pci\n"
                "E: PCI_ID=1C2D:7357\nE: PCI_SUBSYS_ID=1C2D:1000\nE: PCI_SLOT_NAME=0000:%02x:00.%d\n"
                "E: ID_MODEL_FROM_DATABASE=Card %d\n"
                "A: vendor=0x1c2d\\n\nA: device=0x7357\\n\nA: subsystem_vendor=0x1c2d\\n\n"
                "A: subsystem_device=0x1000\\n\n\n",
                card + 1, function, card + 1, function, card);
  return text;
}

// A USBTMC instrument and its test and measurement interface.
std::string usbRecords(int instrument) {
  char text[768];
  std::snprintf(text, sizeof text,
                "P: /devices/pci0000:00/0000:00:14.0/usb1/1-%d\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
                "E: PRODUCT=2c3d/1001/100\nA: idVendor=2c3d\\n\nA: idProduct=1001\\n\nA: bcdDevice=0100\\n\n"
                "A: serial=SN%04d\\n\nA: product=USB Meter\\n\n\n"
                "P: /devices/pci0000:00/0000:00:14.0/usb1/1-%d/1-%d:1.0\nE: SUBSYSTEM=usb\n"
                "E: DEVTYPE=usb_interface\nA: bInterfaceClass=fe\\n\nA: bInterfaceSubClass=03\\n\n\n",
                instrument + 1, instrument, instrument + 1, instrument + 1);
  return text;
}

void makeTestbed() {
  UMockdevTestbed* testbed = umockdev_testbed_new();  // kept for the whole run
  std::string records;
  for (int card = 0; card < kCards; ++card)
    for (int function = 0; function < 8; ++function) records += pciRecord(card, function);
  for (int instrument = 0; instrument < kInstruments; ++instrument) records += usbRecords(instrument);
  GError* error = nullptr;
  if (!umockdev_testbed_add_from_string(testbed, records.c_str(), &error)) {
    std::fprintf(stderr, "umockdev: %s\n", error != nullptr ? error->message : "?");
    std::exit(1);
  }
}

// The settings and the registration, settled so that the resource names
// are looked up in a kept view, as on an installation that is not being
// changed.
const zubench::BenchRoot& root() {
  static zubench::BenchRoot made;
  static bool written = false;
  if (!written) {
    made.write("system/zusysapi/hardware.ini", "pci_vendors = 1c2d\nusb_vendors = 2c3d\n");
    made.write("system/shared/zuVarnok/bench.mir",
               "(driverRegistration ((version 1) (namesToMatch (bench)) (driverName bench)"
               " (products ((SystemAPIDevices (experts (zu-hardware) 0x1000 Card 0x1001 Meter))))))\n");
    made.write("Shared Memory/slid/.keep", "");  // made by the first open otherwise, within the run
    zubench::letFilesSettle();
    written = true;
  }
  made.use();
  return made;
}

std::string lister() { return (zubench::buildDirectory() / "bin/zuvarnok").string(); }

constexpr const char* kColumns = "NAME,MODEL,SERIAL,SLOT,BUS,SOCKET,NUMBER";

void MockedListerWithoutResource(benchmark::State& state) {
  root();
  zubench::measureProgram(state, {lister(), "installed", "-o", kColumns, "bench"});
}

void MockedListerWithResource(benchmark::State& state) {
  root();
  zubench::measureProgram(state, {lister(), "installed", "-o", std::string(kColumns) + ",RESOURCE", "bench"});
}

BENCHMARK(MockedListerWithoutResource)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(MockedListerWithResource)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  zubench::runUnderUmockdevPreload(argv);
  makeTestbed();
  // The lister must see all 200 devices, or the rows measure something else.
  root();
  const std::string listed = zubench::programOutput({lister(), "installed", "-J", "bench"});
  if (listed.find("\"count\": 200") == std::string::npos && listed.find("\"count\":200") == std::string::npos) {
    std::fprintf(stderr, "the lister does not list the 200 mocked devices:\n%s\n", listed.c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
