// SPDX-License-Identifier: MIT
// Faulty hardware settings: one line on standard error naming the file and
// the line, and the description-file devices are listed all the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "hardware/HardwareRoot.h"
#include "support/MockHardware.h"
#include "sysapi/InstalledSession.h"

namespace {

using zutest::InstalledSession;
using zutest::MockPci;

// Sets up one simulated device and one mock PCI card that takes its place in the list from three
// settings files, then damages those files and checks what a new session still lists. Each check
// opens its own session through listed(), which returns the device names together with the
// captured standard error, so a lost name can be matched to the message that explains it.
class HardwareSettingsFault : public ::testing::Test {
 protected:
  void SetUp() override {
    ZU_REQUIRE_UMOCKDEV();
    root.registration("sim", zutest::kDmmRegistration);
    root.device("simulated", zutest::with(zutest::pxiDevice(), {{"alias", "SIM"}}));
    // Bus 4 device 0 is the mock card at 0000:04:00.0, so without its alias it is called
    // PXI1Slot3.
    root.chassis("chassis1_slot3 = bus 4 device 0\n");
    root.aliases("DMM = pci 0000:04:00.0\n");
    hardware.add(MockPci{"pci0000:00/0000:00:1c.0/0000:04:00.0", 0x1C2D, 0x7357, 0x1C2D, 0x1A2B});
  }

  // The names the session lists, and what the service wrote to standard error.
  std::pair<std::vector<std::string>, std::string> listed() {
    ::testing::internal::CaptureStderr();
    std::vector<std::string> names;
    {
      // The inner scope closes the session before the capture ends, so output from closing is
      // caught too.
      InstalledSession session;
      EXPECT_EQ(session.status, 0);
      for (int i = 0; i < session.count; ++i) names.push_back(session.text(i, ZUVARNOK_ATTR_DEVICE_NAME));
    }
    return {names, ::testing::internal::GetCapturedStderr()};
  }

  zutest::HardwareRoot root;
  zutest::MockHardware hardware;
};

TEST_F(HardwareSettingsFault, EachFaultyFileIsNamedWithItsLineAndCostsOnlyItsOwnPart) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* file;
    const char* text;
    const char* fault;  // after "<file>:"
    Names names;
  };
  const Case cases[] = {
      {"hardware.ini", "pci_vendors = 1c2d\nusb_vendor = 2c3d\n",
       "2: unknown key 'usb_vendor'; no hardware devices are listed", {"SIM"}},
      {"chassis.ini", "# slots\nchassis1_slot3 = bus 4\n",
       "2: chassis1_slot3 must be 'bridge <PCI path> [device <0-31>]' or 'bus <number> device <0-31>', "
       "got 'bus 4'; no device is placed in a chassis",
       {"SIM", "DMM"}},
      {"aliases.ini", "DMM = pci 0000:04:00.0\nDMM2 = pci 04:00.0\n",
       "2: pci 0000:04:00.0 has an alias already (line 1); no device gets an alias", {"SIM", "PXI1Slot3"}},
  };
  // Baseline with intact files: the names missing below are then due to the fault.
  EXPECT_EQ(listed().first, (Names{"SIM", "DMM"}));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string relative = std::string("system/zusysapi/") + c.file;
    std::string good;
    {
      std::ifstream in(root / relative);
      good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    root.write(relative, c.text);
    const auto [names, errors] = listed();
    EXPECT_EQ(names, c.names);
    EXPECT_NE(errors.find("zusysapi: " + (root / relative).string() + ":" + c.fault), std::string::npos)
        << errors;
    // Restored so that the next case has a single faulty file.
    root.write(relative, good);
  }
}

TEST_F(HardwareSettingsFault, AFileThatCannotBeReadIsNamedWithTheReason) {
  std::filesystem::remove(root / "system/zusysapi/aliases.ini");
  // A directory under the file's name exists but cannot be read as text, whatever the user's
  // permissions.
  std::filesystem::create_directory(root / "system/zusysapi/aliases.ini");
  const auto [names, errors] = listed();
  EXPECT_EQ(names, (std::vector<std::string>{"SIM", "PXI1Slot3"}));
  EXPECT_NE(errors.find("aliases.ini: cannot be read ("), std::string::npos) << errors;
}

}  // namespace
