// SPDX-License-Identifier: MIT
// Each entry point's contract: handles, their kinds, buffers and counts.
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// Calls the C entry points on small descriptions and checks results, outputs and the lifetime of
// handles. numberedDevices gives device i the number i, the product type 500 + i and the model
// "Model i", so a product type read back tells which device a handle names. SetUp writes three
// such devices before each test, and a test that needs another count rewrites the file before it
// reads again. Handles come in order: a configuration from open, its devices, then a device's
// object.
std::string numberedDevices(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i)
    text += "[device]\ndevice_number = " + std::to_string(i) + "\nproduct_type = " + std::to_string(500 + i) +
            "\nmodel = Model " + std::to_string(i) + "\nselected = 1\n";
  return text;
}

class Zuicfq32EntryPoints : public Zuicfq32Test {
 protected:
  void SetUp() override { description.write(numberedDevices(3)); }
};

TEST_F(Zuicfq32EntryPoints, DevicesListInFileOrderWithinTheCapacity) {
  const CfqHandle configuration = open();
  CfqHandle list[2] = {};
  // count goes in as the capacity and comes back as the number of handles written. Three devices
  // for two places is still a success.
  uint32_t count = 2;
  ASSERT_EQ(CfqGetDevices(configuration, list, &count), kCfqSuccess);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(u32(list[0], kCfqAttrProductType), 501u);
  EXPECT_EQ(u32(list[1], kCfqAttrProductType), 502u);

  // With a capacity of 0 the array may be null, as nothing is written to it.
  count = 0;
  EXPECT_EQ(CfqGetDevices(configuration, nullptr, &count), kCfqSuccess);
  EXPECT_EQ(count, 0u);
}

TEST_F(Zuicfq32EntryPoints, MoreDevicesThanTheArrayHoldsFillItExactly) {
  description.write(numberedDevices(70));
  // The array has one place more than the capacity passed, so a write past the end would show in
  // list[64].
  std::vector<CfqHandle> list(65, 0);
  uint32_t count = 64;
  ASSERT_EQ(CfqGetDevices(open(), list.data(), &count), kCfqSuccess);
  EXPECT_EQ(count, 64u);
  EXPECT_EQ(list[64], 0u);  // nothing past the capacity
  // Index 63 is the 64th device, with product type 500 + 64.
  EXPECT_EQ(u32(list[63], kCfqAttrProductType), 564u);
}

TEST_F(Zuicfq32EntryPoints, GetDeviceFindsADeviceByItsNumber) {
  const CfqHandle configuration = open();
  const auto list = devices(configuration);
  CfqHandle device = 0;
  ASSERT_EQ(CfqGetDevice(configuration, 2, &device), kCfqSuccess);
  // Both ways to a device give the same handle. Numbers start at 1, so device 2 is at index 1.
  EXPECT_EQ(device, list[1]);
  EXPECT_EQ(CfqGetDevice(configuration, 4, &device), kCfqErrDeviceNotFound);
}

TEST_F(Zuicfq32EntryPoints, AttributesAnswerOnlyOnTheirHolder) {
  const CfqHandle configuration = open();
  const CfqHandle device = devices(configuration)[0];
  const CfqHandle settings = object(device);
  EXPECT_NE(settings, device);
  uint32_t value = 0;
  // Device attributes are not the object's and the other way round.
  EXPECT_EQ(CfqGetU32Attrib(settings, kCfqAttrProductType, &value), kCfqErrAttributeNotFound);
  EXPECT_EQ(CfqGetU32Attrib(device, kCfqAttrSelected, &value), kCfqErrAttributeNotFound);
  // The device does hold a model, but as text, so the number call does not find it. The string
  // call below refuses the numeric product type in the same way.
  EXPECT_EQ(CfqGetU32Attrib(device, kCfqAttrModel, &value), kCfqErrAttributeNotFound);
  EXPECT_EQ(CfqGetU32Attrib(device, 0x9999, &value), kCfqErrAttributeNotFound);
  char text[8];
  uint32_t length = sizeof text;
  EXPECT_EQ(CfqGetCStringAttrib(settings, kCfqAttrModel, text, &length), kCfqErrAttributeNotFound);
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrProductType, text, &length), kCfqErrAttributeNotFound);
  // Each call takes only its kind of handle.
  CfqHandle out = 0;
  EXPECT_EQ(CfqGetU32Attrib(configuration, kCfqAttrProductType, &value), kCfqErrInvalidHandle);
  // These arguments would fit a device, so the refusal comes from the kind of handle alone.
  EXPECT_EQ(CfqGetObject(settings, 1, 0x19, 0, 0, 0, &out), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqGetObject(configuration, 1, 0x19, 0, 0, 0, &out), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqGetDeviceNumber(settings, &value), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqGetDevices(device, &out, &length), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqGetDevice(device, 1, &out), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqDestroy(device), kCfqErrInvalidHandle);
}

TEST_F(Zuicfq32EntryPoints, UnknownHandlesAndNullOutputsAreRefused) {
  const CfqHandle configuration = open();
  const CfqHandle device = devices(configuration)[0];
  uint32_t value = 0;
  CfqHandle out = 0;
  // Zero, the largest value, and one past this configuration: with three devices its handles end
  // at configuration + 6.
  for (CfqHandle bogus : {0u, 0xFFFFFFFFu, configuration + 1000}) {
    EXPECT_EQ(CfqGetU32Attrib(bogus, kCfqAttrProductType, &value), kCfqErrInvalidHandle);
    EXPECT_EQ(CfqGetDevices(bogus, &out, &value), kCfqErrInvalidHandle);
    EXPECT_EQ(CfqDestroy(bogus), kCfqErrInvalidHandle);
  }
  EXPECT_EQ(CfqGetCurrentConfiguration(nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetDevice(configuration, 1, nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetObject(device, 1, 0x19, 0, 0, 0, nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetU32Attrib(device, kCfqAttrProductType, nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, nullptr, nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetDeviceNumber(device, nullptr), kCfqErrInvalidArgument);
  EXPECT_EQ(CfqGetDevices(configuration, &out, nullptr), kCfqErrInvalidArgument);
  // With room for one handle claimed, a null array is an error, unlike with a capacity of 0.
  value = 1;
  EXPECT_EQ(CfqGetDevices(configuration, nullptr, &value), kCfqErrInvalidArgument);
}

TEST_F(Zuicfq32EntryPoints, TheObjectIsOnlyTheDeviceSettings) {
  const CfqHandle device = devices(open())[0];
  // The right arguments are 1, 0x19, 0, 0, 0. Each row changes just one of them, so a check left
  // out for that argument would show.
  const uint32_t wrong[][5] = {{2, 0x19, 0, 0, 0}, {1, 0x18, 0, 0, 0}, {1, 0x19, 1, 0, 0},
                               {1, 0x19, 0, 1, 0}, {1, 0x19, 0, 0, 1}};
  for (const auto& a : wrong) {
    CfqHandle out = 0;
    EXPECT_EQ(CfqGetObject(device, a[0], a[1], a[2], a[3], a[4], &out), kCfqErrObjectNotFound);
    // A failed call leaves no handle behind in the output.
    EXPECT_EQ(out, 0u);
  }
}

TEST_F(Zuicfq32EntryPoints, ModelTextFollowsTheLengthProtocol) {
  const CfqHandle device = devices(open())[0];  // "Model 1": 8 bytes with the terminator
  char buffer[16];
  // An exact fit: seven characters and the terminator.
  uint32_t length = 8;
  ASSERT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, buffer, &length), kCfqSuccess);
  EXPECT_STREQ(buffer, "Model 1");
  EXPECT_EQ(length, 8u);

  // Room for 5 bytes takes four characters and the terminator. The cut text is still terminated,
  // and length comes back as the 8 bytes needed.
  length = 5;
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, buffer, &length), kCfqErrBufferTooSmall);
  EXPECT_STREQ(buffer, "Mode");
  EXPECT_EQ(length, 8u);

  // A null buffer with length 0 asks for the size; the result is the same error as for a short
  // buffer.
  length = 0;
  EXPECT_EQ(CfqGetCStringAttrib(device, kCfqAttrModel, nullptr, &length), kCfqErrBufferTooSmall);
  EXPECT_EQ(length, 8u);
}

TEST_F(Zuicfq32EntryPoints, AnUnchangedFileGivesTheSameConfiguration) {
  const CfqHandle first = open();
  // Reading an unchanged file again gives the handle already handed out, so both callers share one
  // configuration, and one destroy ends it for both.
  EXPECT_EQ(open(), first);
  const CfqHandle device = devices(first)[0];

  // The new file has one device and the old one had three, so the counts below tell the two
  // configurations apart.
  description.replace(numberedDevices(1));
  const CfqHandle second = open();
  EXPECT_NE(second, first);
  EXPECT_EQ(devices(second).size(), 1u);
  // The earlier configuration stays readable until destroyed.
  EXPECT_EQ(devices(first).size(), 3u);
  // A device handle taken before the change still reads from its own configuration.
  EXPECT_EQ(u32(device, kCfqAttrProductType), 501u);
}

TEST_F(Zuicfq32EntryPoints, DestroyEndsAConfigurationAndItsHandles) {
  const CfqHandle configuration = open();
  const CfqHandle device = devices(configuration)[0];
  const CfqHandle settings = object(device);
  ASSERT_EQ(CfqDestroy(configuration), kCfqSuccess);
  uint32_t value = 0;
  CfqHandle out = 0;
  EXPECT_EQ(CfqGetDevices(configuration, &out, &value), kCfqErrInvalidHandle);
  // The device and object handles were never destroyed by themselves; they end with their
  // configuration.
  EXPECT_EQ(CfqGetU32Attrib(device, kCfqAttrProductType, &value), kCfqErrInvalidHandle);
  EXPECT_EQ(CfqGetU32Attrib(settings, kCfqAttrSelected, &value), kCfqErrInvalidHandle);
  // A second destroy is refused like any unknown handle.
  EXPECT_EQ(CfqDestroy(configuration), kCfqErrInvalidHandle);
  // Handles are not reused, so a stale one never names a new device.
  const CfqHandle fresh = open();
  EXPECT_NE(fresh, configuration);
  for (CfqHandle d : devices(fresh)) EXPECT_NE(d, device);
}

}  // namespace
