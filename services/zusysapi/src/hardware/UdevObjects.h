// SPDX-License-Identifier: MIT
// Owning pointers for libudev's reference-counted objects.
// Threads: any thread may use libudev, holding udevLock() for each use.
#pragma once

#include <libudev.h>

#include <memory>
#include <mutex>

namespace zusys {

// libudev keeps process-wide state of its own (its hash tables' random
// seed among it) that it sets up without a lock, so the service's threads
// take turns with it: every use of libudev holds this lock.
inline std::mutex& udevLock() {
  static std::mutex lock;
  return lock;
}

struct UdevUnref {
  void operator()(udev* object) const { udev_unref(object); }
  void operator()(udev_enumerate* object) const { udev_enumerate_unref(object); }
  void operator()(udev_device* object) const { udev_device_unref(object); }
  void operator()(udev_monitor* object) const { udev_monitor_unref(object); }
};

using UdevContext = std::unique_ptr<udev, UdevUnref>;
using UdevEnumerate = std::unique_ptr<udev_enumerate, UdevUnref>;
using UdevDevice = std::unique_ptr<udev_device, UdevUnref>;
using UdevMonitor = std::unique_ptr<udev_monitor, UdevUnref>;

}  // namespace zusys
