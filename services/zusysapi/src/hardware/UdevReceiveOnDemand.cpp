// SPDX-License-Identifier: MIT
// udev_monitor_receive_device on demand (UdevOnDemand.h), in a file of its
// own, so that a program may stand its own before libudev's.
#include "UdevOnDemand.h"

using zusys::callUdev;
using zusys::udevFunctions;

extern "C" {

udev_device* udev_monitor_receive_device(udev_monitor* monitor) {
  return callUdev(udevFunctions().udev_monitor_receive_device, static_cast<udev_device*>(nullptr), monitor);
}

}  // extern "C"
