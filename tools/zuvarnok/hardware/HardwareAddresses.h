// SPDX-License-Identifier: MIT
#pragma once
// The ADDRESS of a listed hardware device: the library's attributes hold no
// USB port, and a bus number of 256 or more, or the location of the
// function at 0000:00:00.0, does not give the PCI address back; so the
// device is found among the machine's devices by the GUID the service gave
// it, which is made from the address or the port.
#include <vector>

#include "DeviceColumns.h"

namespace zucli {

// Sets hardwareAddress of each device whose GUID is that of a configured
// vendor's PCI function or USB device; reads the hardware only when some
// device with a GUID has no location that gives its address.
void findHardwareAddresses(std::vector<DeviceValues>& devices);

}  // namespace zucli
