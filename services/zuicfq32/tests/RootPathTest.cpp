// SPDX-License-Identifier: MIT
// Finding the description file below the root, and the sample installation.
#include <cstdlib>

#include "LibraryFixture.h"

namespace {

// Checks which description file an open picks: by exact or differing case below the root, from the
// sample installation, or from the default root when ZU_RT_ROOT is unset. Changing the variable
// within a test works only if the library looks it up again at each open.
class Zuicfq32RootPath : public Zuicfq32Test {};

TEST_F(Zuicfq32RootPath, FolderAndFileNamesIgnoreCaseWhenTheExactOneIsMissing) {
  root.write("SYSTEM/ZuIcfq32/Devices.INI", "[device]\nproduct_type = 367\n");
  const auto list = devices(open());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(u32(list[0], kCfqAttrProductType), 367u);
}

TEST_F(Zuicfq32RootPath, TheExactCaseWinsOverOtherSpellings) {
  // Needs a case-sensitive file system, where both files can exist side by side; the product type
  // tells which one was read.
  root.write("system/zuicfq32/DEVICES.INI", "[device]\nproduct_type = 1\n");
  root.write("system/zuicfq32/devices.ini", "[device]\nproduct_type = 2\n");
  EXPECT_EQ(u32(devices(open()).at(0), kCfqAttrProductType), 2u);
}

TEST_F(Zuicfq32RootPath, TheSampleInstallationListsItsDevices) {
  setenv("ZU_RT_ROOT", ZUICFQ32_SAMPLE_ROOT, 1);
  const CfqHandle configuration = open();
  const auto list = devices(configuration);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(u32(list[0], kCfqAttrProductType), 588u);
  EXPECT_EQ(u32(object(list[2]), kCfqAttrSelected), 0u);
  for (CfqHandle device : list) {
    uint32_t number = 0;
    EXPECT_EQ(CfqGetDeviceNumber(device, &number), kCfqSuccess);
    EXPECT_FALSE(model(device).empty());
  }
}

TEST_F(Zuicfq32RootPath, AnUnsetRootFallsBackToTheDefault) {
  // Five devices serve as a mark of the temporary root. The test therefore relies on the default
  // root not listing exactly five.
  description.write("[device]\n[device]\n[device]\n[device]\n[device]\n");
  unsetenv("ZU_RT_ROOT");
  uint32_t fromDefault = static_cast<uint32_t>(devices(open()).size());
  // Naming the default root explicitly must list as many devices as leaving the variable unset.
  setenv("ZU_RT_ROOT", ZU_RT_DEFAULT_ROOT, 1);
  EXPECT_EQ(devices(open()).size(), fromDefault);
  EXPECT_NE(fromDefault, 5u) << "the temporary root must not be read";
}

}  // namespace
