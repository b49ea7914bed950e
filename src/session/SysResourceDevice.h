// SPDX-License-Identifier: MIT
#pragma once
// Reads one resource of the system configuration service into a device
// record: identifier, names, location, device number and the two service
// values. Raises the factory's failures.
#include "zusysapi.h"

namespace zuvarnok {

class DeviceRecord;

void readResourceDevice(DeviceRecord& device, ImxSysResource& resource, uint32_t productNumber);

}  // namespace zuvarnok
