#pragma once
// One listed device with every attribute a caller can read.
#include <optional>
#include <string>
#include <vector>

#include "Library.h"

namespace zucli {

struct Device {
  ViInt32 index = 0;
  std::string name;
  std::string model;
  std::string serialNumber;
  std::string iviClass;
  std::string specificDriver;
  std::string guid;
  std::optional<std::string> driverVersion;  // nothing: not set
  // Integers as the library reads them; -1 (0xFFFFFFFF) means unknown.
  ViInt32 slot = 0;
  ViInt32 chassis = 0;
  ViInt32 bus = 0;
  ViInt32 socket = 0;
  ViInt32 productId = 0;  // an unsigned number in the bit pattern
  ViInt32 deviceNumber = 0;
  ViInt32 function = 0;
  ViInt32 serviceValue1 = 0;
  ViInt32 serviceValue2 = 0;
};

std::vector<Device> readDevices(const Session& session);

}  // namespace zucli
