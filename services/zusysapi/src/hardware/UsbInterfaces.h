// SPDX-License-Identifier: MIT
// What a USB device's interfaces tell about how a VISA user talks to it.
#pragma once

#include "UdevObjects.h"

namespace zusys {

// True when one of the device's interfaces is of the USB Test and
// Measurement Class (class fe, subclass 03). The caller holds udevLock().
bool hasUsbTmcInterface(udev& context, udev_device& device);

}  // namespace zusys
