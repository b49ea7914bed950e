// SPDX-License-Identifier: MIT
// What a description file declares: devices and failure switches.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zuicfq {

// One readable value: absent, present, or a switch that makes reading it fail.
template <class T>
struct Setting {
  bool present = false;
  T value{};
  int32_t failCode = 0;  // non-zero: reading returns this code
};

struct Device {
  int line = 0;  // of its section header, for messages
  Setting<uint32_t> deviceNumber;
  Setting<uint32_t> productType;
  Setting<std::string> model;
  Setting<uint32_t> serial;
  Setting<uint32_t> slot;
  Setting<uint32_t> bus;
  Setting<uint32_t> socket;
  Setting<uint32_t> selected;
  Setting<uint32_t> numberKey;
  int32_t objectFailCode = 0;  // non-zero: CfqGetObject returns it
};

// Entry points a [fail] section can make fail for every call.
enum class Entry {
  GetCurrentConfiguration,
  Destroy,
  GetDevice,
  GetObject,
  GetU32Attrib,
  GetCStringAttrib,
  GetDeviceNumber,
  GetDevices,
  Count
};

const char* entryName(Entry entry);

struct Configuration {
  std::vector<Device> devices;
  std::array<int32_t, static_cast<size_t>(Entry::Count)> failCodes{};

  int32_t failCode(Entry entry) const { return failCodes[static_cast<size_t>(entry)]; }
};

}  // namespace zuicfq
