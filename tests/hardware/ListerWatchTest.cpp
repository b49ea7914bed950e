// SPDX-License-Identifier: MIT
// `zuvarnok current --watch` and `zuvarnok installed --watch` over mocked
// hardware: the lister runs in a process of its own under the same test bed
// and reports what changed after it took its view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "hardware/ListerProcess.h"
#include "support/MockHardware.h"

namespace {

namespace fs = std::filesystem;
using zutest::MockPci;

class ListerWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  }

  // The device cache is written while the lister fills its first list,
  // after it took its view: a change from then on is one it must report.
  bool listerTookItsView() const {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(root / "Shared Memory", error))
      if (entry.is_regular_file(error)) return true;
    return false;
  }

  // Starts the lister; returns when it took its view.
  void startLister(const std::vector<std::string>& options) {
    lister = std::make_unique<zutest::ListerProcess>(options, root.path());
    while (!listerTookItsView()) {
      ASSERT_TRUE(lister->running()) << "the lister ended before it listed anything";
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string nextLine() { return lister->nextLine(); }
  std::pair<std::string, int> finish() { return lister->finish(); }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
  std::unique_ptr<zutest::ListerProcess> lister;
};

// What Python's json makes of each line: one line per object, its fields
// named by the Python expression.
std::string parsedByPython(const std::string& lines, const std::string& expression) {
  const fs::path file = fs::temp_directory_path() / ("zu-watch-" + std::to_string(::getpid()) + ".jsonl");
  std::ofstream(file) << lines;
  const std::string command = "python3 -c 'import json, sys\nfor line in open(sys.argv[1]):\n o = json.loads(line)\n print(" +
                              expression + ")' " + file.string();
  std::string parsed;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) parsed.append(buffer, got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
  }
  fs::remove(file);
  return parsed;
}

TEST_F(ListerWatch, APluggedInDeviceIsReportedAsAChange) {
  startLister({"current", "--watch", "--count", "1", "--interval", "0.05", "--timeout", "100", "dmm"});
  hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:05:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  const auto [printed, status] = finish();
  EXPECT_EQ(status, 1) << "1: the configuration changed";
  EXPECT_NE(printed.find(" changed dmm: 2 devices\n"), std::string::npos) << printed;
}

// A device plugged in, one gone from the list and one renamed through
// aliases.ini, each reported once, in JSON lines that Python's json reads.
TEST_F(ListerWatch, InstalledWatchTellsWhatCameWentAndChanged) {
  startLister({"installed", "--watch", "-J", "--count", "3", "--interval", "50ms", "--timeout", "100", "dmm"});
  hardware.add(zutest::MockUsb{"pci0000:00/0000:00:14.0/usb1/1-2", 0x2C3D, 0x1B01, "01A1C0DE", "USB Box"});
  std::string lines = nextLine();
  ASSERT_NE(lines, "") << "no line for the device plugged in";
  // The card goes from the list when its vendor is no longer configured.
  // (Not unplugged: a session opened between the remove event and the
  // device leaving sysfs may still list it, as the kernel's order allows.)
  root.hardware("usb_vendors = 2c3d\n");
  const std::string removed = nextLine();
  ASSERT_NE(removed, "") << "no line for the device that went";
  lines += removed;
  root.aliases("Bench-Box = usb 2c3d:1b01 01A1C0DE\n");
  const auto [rest, status] = finish();
  lines += rest;
  EXPECT_EQ(status, 1) << "1: changes were seen";

  EXPECT_EQ(parsedByPython(lines, "o[\"action\"], o[\"name\"], o[\"resource\"], o.get(\"changes\"), "
                                  "o[\"device\"][\"serial_number\"], o[\"device\"][\"product_id\"], o[\"driver\"]"),
            "added USB2c3d:1b01:01A1C0DE USB0::0x2C3D::0x1B01::01A1C0DE::RAW None 01A1C0DE 6913 dmm\n"
            "removed PCI0000:04:00.0 PXI4::0::INSTR None None 6699 dmm\n"
            "changed Bench-Box USB0::0x2C3D::0x1B01::01A1C0DE::RAW "
            "{'name': {'old': 'USB2c3d:1b01:01A1C0DE', 'new': 'Bench-Box'}} 01A1C0DE 6913 dmm\n")
      << lines;
  // Every line carries its time in RFC 3339.
  EXPECT_EQ(parsedByPython(lines, "__import__(\"datetime\").datetime.fromisoformat(o[\"time\"]).utcoffset() is not None"),
            "True\nTrue\nTrue\n");
}

}  // namespace
