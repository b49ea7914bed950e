// SPDX-License-Identifier: MIT
// The machine's own PCI devices, nothing mocked: every device of one vendor
// found in sysfs, checked against what lspci prints for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "sysapi/InstalledSession.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened or is empty gives "", because getline then leaves the string empty.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// Base 16 also accepts the 0x prefix sysfs writes: "0x1af4" gives 6900. Text without a leading hex
// number, "" included, makes stoul throw, so each id file has to be readable.
unsigned hex(const std::string& text) { return static_cast<unsigned>(std::stoul(text, nullptr, 16)); }

// The address is the sysfs directory name, the same text lspci -D starts its lines with, so it
// serves as the key between the two sources.
struct SysfsFunction {
  std::string address;  // "0000:00:03.0"
  unsigned vendor, device, subsystemVendor, subsystemDevice;
};

std::vector<SysfsFunction> sysfsFunctions() {
  std::vector<SysfsFunction> functions;
  std::error_code error;
  // The error_code overloads keep a missing directory from throwing: the loop does not run, the
  // list stays empty and the tests skip themselves. An error while stepping ends the list at what
  // was read so far.
  for (fs::directory_iterator it("/sys/bus/pci/devices", error), end; !error && it != end; it.increment(error)) {
    const fs::path dir = it->path();
    functions.push_back({dir.filename().string(), hex(firstLine(dir / "vendor")), hex(firstLine(dir / "device")),
                         hex(firstLine(dir / "subsystem_vendor")), hex(firstLine(dir / "subsystem_device"))});
  }
  return functions;
}

// lspci -n -D: "0000:00:03.0 0200: 1af4:1041 (rev 01)", by address.
std::map<std::string, std::string> lspciLines() {
  std::map<std::string, std::string> lines;
  // The deleter runs pclose on every way out, and is not called when popen returned null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("lspci -n -D", "r"), &::pclose);
  if (!pipe) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    const std::string line(buffer);
    // The value keeps its newline; it is only printed in failure messages, while the key is what
    // gets compared.
    lines[line.substr(0, line.find(' '))] = line;
  }
  return lines;
}

TEST(RealHardware, EveryDeviceOfOneVendorIsListedWhereLspciShowsIt) {
  const auto functions = sysfsFunctions();
  if (functions.empty()) GTEST_SKIP() << "this machine has no PCI devices (/sys/bus/pci/devices is empty)";
  // The vendor with the most functions.
  std::map<unsigned, int> perVendor;
  for (const auto& f : functions) ++perVendor[f.vendor];
  // The list is not empty here, so the iterator can be dereferenced. On a tie the lowest vendor id
  // wins, since the map is ordered and max_element returns the first of equals.
  const unsigned vendor =
      std::max_element(perVendor.begin(), perVendor.end(), [](const auto& a, const auto& b) {
        return a.second < b.second;
      })->first;

  // The product number rule of the service, from sysfs: the subsystem
  // device id when the subsystem vendor is the configured vendor. A
  // function of another vendor whose subsystem vendor is this one counts too.
  std::set<std::string> expected;
  std::map<std::string, unsigned> productOf;
  std::set<unsigned> products;
  for (const auto& f : functions) {
    if (f.vendor != vendor && f.subsystemVendor != vendor) continue;
    // With vendor 1af4, a function 1af4:1041 with subsystem 1af4:1100 counts as 0x1100; with a
    // subsystem of another vendor it counts as 0x1041. A function of another vendor passed the
    // check above only through its subsystem vendor, so it takes the subsystem device id.
    const unsigned product = f.subsystemVendor == vendor ? f.subsystemDevice : f.device;
    if (product == 0) continue;  // a product number of 0 is never listed
    expected.insert(f.address);
    productOf[f.address] = product;
    products.insert(product);
  }
  char ids[16];
  std::snprintf(ids, sizeof ids, "%04x", vendor);
  zutest::HardwareRoot root;
  root.hardware(std::string("pci_vendors = ") + ids + "\n");
  std::string registration =
      "(driverRegistration ((version 1) (namesToMatch (machine)) (driverName machine)"
      " (products ((SystemAPIDevices (experts (zu-hardware)";
  // The set gives each product number once, even when several functions share it; the list grows
  // by pairs such as " 0x1041 Model".
  for (unsigned product : products) {
    std::snprintf(ids, sizeof ids, " 0x%X", product);
    registration += std::string(ids) + " Model";
  }
  // The six parentheses close the six lists the opening text leaves open.
  root.registration("machine", registration + "))))))\n");

  // The configuration and the registration are written before the session opens. Declared after
  // root, the session is also destroyed before it.
  zutest::InstalledSession session("machine");
  ASSERT_EQ(session.status, 0);
  const auto lspci = lspciLines();
  ASSERT_FALSE(lspci.empty()) << "lspci printed nothing";
  std::set<std::string> listed;
  for (int i = 0; i < session.count; ++i) {
    const unsigned bus = static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_BUS));
    const unsigned socket = static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_SOCKET));
    const unsigned function = static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_FUNCTION));
    // The bus number counts the domain in 256s.
    char address[32];
    // Bus 261, socket 3, function 0 gives "0001:05:03.0": 261 / 256 is domain 1 and the remainder
    // is bus 5.
    std::snprintf(address, sizeof address, "%04x:%02x:%02x.%x", bus / 256, bus % 256, socket, function);
    listed.insert(address);
    ASSERT_EQ(lspci.count(address), 1u) << "lspci -n -D does not show " << address;
    // A listed address that the product rule left out has no entry in productOf, so at() throws
    // and the test fails here.
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_PRODUCT_ID), static_cast<int>(productOf.at(address)))
        << lspci.at(address);
  }
  // The set below merges repeated addresses, so only this count shows a function listed twice.
  EXPECT_EQ(static_cast<size_t>(session.count), expected.size());
  EXPECT_EQ(listed, expected);
}

// lspci -D -mm: 0000:00:03.0 "class" "vendor" "device" -r01 ...: the device names by address.
std::map<std::string, std::string> lspciDeviceNames() {
  std::map<std::string, std::string> names;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("lspci -D -mm", "r"), &::pclose);
  if (!pipe) return names;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    const std::string line(buffer);
    std::vector<std::string> quoted;
    // Each round starts at an opening quote and leaves at on the closing one, so the loop's step
    // finds the next opening quote and not the gap between two fields. It stops after three
    // fields: class, vendor, device.
    for (size_t at = line.find('"'); at != std::string::npos && quoted.size() < 3; at = line.find('"', at + 1)) {
      const size_t end = line.find('"', at + 1);
      if (end == std::string::npos) break;
      quoted.push_back(line.substr(at + 1, end - at - 1));
      at = end;
    }
    // A line with fewer than three quoted fields is left out, so its address later counts as not
    // shown by lspci.
    if (quoted.size() == 3) names[line.substr(0, line.find(' '))] = quoted[2];
  }
  return names;
}

// Each listed function's model is the name lspci prints for it (or, where
// lspci has only the number, the ids), with nothing mocked and without a
// udev database in a container.
TEST(RealHardware, ModelsAreTheNamesLspciPrints) {
  const auto functions = sysfsFunctions();
  if (functions.empty()) GTEST_SKIP() << "this machine has no PCI devices (/sys/bus/pci/devices is empty)";
  std::set<unsigned> vendors, products;
  for (const auto& f : functions) {
    vendors.insert(f.vendor);
    // Either id can be the product number, depending on the subsystem vendor, so both are
    // registered. Here all vendors are configured, not just the most frequent one.
    products.insert(f.subsystemDevice);
    products.insert(f.device);
  }
  std::string config = "pci_vendors =";
  char ids[32];
  for (unsigned vendor : vendors) {
    std::snprintf(ids, sizeof ids, " %04x", vendor);
    config += ids;
  }
  zutest::HardwareRoot root;
  root.hardware(config + "\n");
  std::string registration =
      "(driverRegistration ((version 1) (namesToMatch (machine)) (driverName machine)"
      " (products ((SystemAPIDevices (experts (zu-hardware)";
  for (unsigned product : products) {
    if (product == 0) continue;
    std::snprintf(ids, sizeof ids, " 0x%X", product);
    registration += std::string(ids) + " Model";
  }
  root.registration("machine", registration + "))))))\n");
  // The library puts its own names over these product numbers.
  const std::set<int> overridden{0x24A0, 0x2DC0, 0x2DD0, 0x70D6, 0x710A, 0x72A4, 0x7334, 0x7357};

  zutest::InstalledSession session("machine");
  ASSERT_EQ(session.status, 0);
  // Without a device the loop below would check nothing and the test would pass.
  ASSERT_GT(session.count, 0);
  const auto names = lspciDeviceNames();
  std::map<std::string, SysfsFunction> byAddress;
  for (const auto& f : functions) byAddress[f.address] = f;
  for (int i = 0; i < session.count; ++i) {
    const unsigned bus = static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_BUS));
    char address[32];
    std::snprintf(address, sizeof address, "%04x:%02x:%02x.%x", bus / 256, bus % 256,
                  static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_SOCKET)),
                  static_cast<unsigned>(session.number(i, ZUVARNOK_ATTR_FUNCTION)));
    // These models do not come from the names lspci prints, so they are passed over before the
    // lookup.
    if (overridden.count(session.number(i, ZUVARNOK_ATTR_PRODUCT_ID)) != 0) continue;
    ASSERT_EQ(names.count(address), 1u) << "lspci -D -mm does not show " << address;
    const SysfsFunction& f = byAddress.at(address);
    char numeric[16], fallback[32];
    // For an id it has no name for, lspci prints "Device 1041"; the model expected for 1af4:1041
    // is then "PCI device 1af4:1041". Both use the function's own device id, not the product
    // number, which may be the subsystem's.
    std::snprintf(numeric, sizeof numeric, "Device %04x", f.device);
    std::snprintf(fallback, sizeof fallback, "PCI device %04x:%04x", f.vendor, f.device);
    const std::string& lspci = names.at(address);
    EXPECT_EQ(session.text(i, ZUVARNOK_ATTR_MODEL_NAME), lspci == numeric ? fallback : lspci) << address;
  }
}

}  // namespace
