#include "HardwareMonitor.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "HardwareSettings.h"
#include "PciAddress.h"
#include "PciClass.h"
#include "Trace.h"
#include "zusysapi.h"

namespace zusys {

namespace {

std::string_view property(udev_device& device, const char* name) {
  const char* value = udev_device_get_property_value(&device, name);
  return value == nullptr ? std::string_view{} : value;
}

// The vendor part of "1093:7357" (PCI_ID, PCI_SUBSYS_ID).
std::optional<uint16_t> vendorOfPair(std::string_view pair) {
  return parseHexId(pair.substr(0, pair.find(':')));
}

// An event names the device's ids in its properties, so a removed device
// is told apart as well as an added one.
bool concernsConfiguredVendor(udev_device& device, const HardwareConfig& config) {
  const char* subsystem = udev_device_get_subsystem(&device);
  const std::string_view kind = subsystem == nullptr ? "" : subsystem;
  if (kind == "pci") {
    const auto vendor = vendorOfPair(property(device, "PCI_ID"));
    const auto subsystemVendor = vendorOfPair(property(device, "PCI_SUBSYS_ID"));
    return vendor && config.takesPci(*vendor, subsystemVendor.value_or(*vendor)) &&
           !isPciBridgeClass(property(device, "PCI_CLASS"));
  }
  if (kind == "usb" && property(device, "DEVTYPE") == "usb_device") {
    // PRODUCT is "vendor/product/release" in hexadecimal without leading zeros.
    const std::string_view product = property(device, "PRODUCT");
    const auto vendor = parseHexId(product.substr(0, product.find('/')));
    return vendor && config.takesUsb(*vendor);
  }
  return false;
}

}  // namespace

HardwareMonitor::HardwareMonitor(std::filesystem::path root)
    : root_(std::move(root)) {
  const std::lock_guard lock(udevLock());
  context_.reset(udev_new());
  const char* source = ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
  if (context_) monitor_.reset(udev_monitor_new_from_netlink(context_.get(), source));
  if (monitor_ && udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "pci", nullptr) >= 0 &&
      udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "usb", "usb_device") >= 0 &&
      udev_monitor_enable_receiving(monitor_.get()) >= 0)
    return;
  traceLine(std::string("cannot monitor the hardware (") + std::strerror(errno) +
            "); no notifications when devices are added or removed");
  monitor_.reset();
}

HardwareMonitor::~HardwareMonitor() {
  const std::lock_guard lock(udevLock());
  monitor_.reset();
  context_.reset();
}

int HardwareMonitor::descriptor() const {
  return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1;
}

void HardwareMonitor::drain(const Report& report) {
  // Handlers are called with no lock of the service held.
  std::vector<uint32_t> changes;
  {
    const std::lock_guard lock(udevLock());
    std::optional<std::optional<HardwareConfig>> config;
    while (UdevDevice device{udev_monitor_receive_device(monitor_.get())}) {
      const char* action = udev_device_get_action(device.get());
      const std::string_view what = action == nullptr ? "" : action;
      if (what != "add" && what != "remove") continue;
      if (!config) config = loadHardwareConfig(root_);
      if (*config && concernsConfiguredVendor(*device, **config))
        changes.push_back(what == "add" ? kZuSysChangeAdded : kZuSysChangeRemoved);
    }
  }
  for (uint32_t change : changes) report(change);
}

}  // namespace zusys
