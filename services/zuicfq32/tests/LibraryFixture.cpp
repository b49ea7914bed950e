// SPDX-License-Identifier: MIT
#include "LibraryFixture.h"

namespace {
// Places the description file below a test's root and wraps the library's calls, so that tests can
// go from configuration to devices to objects to values in short steps. Each wrapper checks its
// result with EXPECT, so after a failure the test goes on with whatever value came back.
const char* const kDescription = "system/zuicfq32/devices.ini";
}  // namespace

std::filesystem::path DescriptionFile::path() const { return root_ / kDescription; }

void DescriptionFile::write(const std::string& text) const { root_.write(kDescription, text); }

void DescriptionFile::replace(const std::string& text) const {
  // The new text is staged in the same directory, so the rename stays within one file system and
  // swaps the file in one step.
  const std::filesystem::path staged = root_.write(std::string(kDescription) + ".new", text);
  std::filesystem::rename(staged, path());
}

CfqHandle Zuicfq32Test::open() {
  CfqHandle configuration = 0;
  EXPECT_EQ(CfqGetCurrentConfiguration(&configuration), kCfqSuccess);
  EXPECT_NE(configuration, 0u);
  return configuration;
}

std::vector<CfqHandle> Zuicfq32Test::devices(CfqHandle configuration) {
  // count goes in as the capacity, 64, and comes back as the number of devices, to which the list
  // is then cut.
  std::vector<CfqHandle> list(64);
  uint32_t count = static_cast<uint32_t>(list.size());
  EXPECT_EQ(CfqGetDevices(configuration, list.data(), &count), kCfqSuccess);
  list.resize(count);
  return list;
}

std::vector<CfqHandle> Zuicfq32Test::deviceObjects() {
  std::vector<CfqHandle> objects;
  for (CfqHandle device : devices(open())) objects.push_back(object(device));
  return objects;
}

CfqHandle Zuicfq32Test::object(CfqHandle device) {
  CfqHandle result = 0;
  EXPECT_EQ(CfqGetObject(device, kCfqObjectClassDevice, kCfqObjectTypeDeviceSettings, 0, 0, 0, &result),
            kCfqSuccess);
  return result;
}

uint32_t Zuicfq32Test::u32(CfqHandle handle, uint32_t attribute) {
  uint32_t value = 0xDEADBEEF;
  EXPECT_EQ(CfqGetU32Attrib(handle, attribute, &value), kCfqSuccess) << "attribute 0x" << std::hex << attribute;
  return value;
}

std::string Zuicfq32Test::model(CfqHandle device) {
  char buffer[256] = {};
  uint32_t length = sizeof buffer;
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, buffer, &length), kCfqSuccess);
  return buffer;
}
