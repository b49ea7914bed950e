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

std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

unsigned hex(const std::string& text) { return static_cast<unsigned>(std::stoul(text, nullptr, 16)); }

struct SysfsFunction {
  std::string address;  // "0000:00:03.0"
  unsigned vendor, device, subsystemVendor, subsystemDevice;
};

std::vector<SysfsFunction> sysfsFunctions() {
  std::vector<SysfsFunction> functions;
  std::error_code error;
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
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("lspci -n -D", "r"), &::pclose);
  if (!pipe) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
    const std::string line(buffer);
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
  for (unsigned product : products) {
    std::snprintf(ids, sizeof ids, " 0x%X", product);
    registration += std::string(ids) + " Model";
  }
  root.registration("machine", registration + "))))))\n");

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
    std::snprintf(address, sizeof address, "%04x:%02x:%02x.%x", bus / 256, bus % 256, socket, function);
    listed.insert(address);
    ASSERT_EQ(lspci.count(address), 1u) << "lspci -n -D does not show " << address;
    EXPECT_EQ(session.number(i, ZUVARNOK_ATTR_PRODUCT_ID), static_cast<int>(productOf.at(address)))
        << lspci.at(address);
  }
  EXPECT_EQ(static_cast<size_t>(session.count), expected.size());
  EXPECT_EQ(listed, expected);
}

}  // namespace
