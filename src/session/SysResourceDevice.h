// SPDX-License-Identifier: MIT
#pragma once
// Reads one resource of the system configuration service into a device
// record: identifier, names, location and the two service values, and
// names the identity its device number is given by. Raises the factory's
// failures.
#include "zusysapi.h"

namespace zuvarnok {

class DeviceNumbers;
class DeviceRecord;

void readResourceDevice(DeviceRecord& device, ImxSysResource& resource, uint32_t productNumber,
                        DeviceNumbers& numbers);

}  // namespace zuvarnok
