// SPDX-License-Identifier: MIT
#include "HardwareMonitor.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <string_view>
#include <vector>

#include "HardwareSettings.h"
#include "PciAddress.h"
#include "PciClass.h"
#include "ServicePaths.h"
#include "Trace.h"
#include "zusysapi.h"

namespace zusys {

namespace {

std::string_view property(udev_device& device, const char* name) {
  const char* value = udev_device_get_property_value(&device, name);
  return value == nullptr ? std::string_view{} : value;
}

// The vendor part of "1c2d:7357" (PCI_ID, PCI_SUBSYS_ID).
std::optional<uint16_t> vendorOfPair(std::string_view pair) {
  return parseHexId(pair.substr(0, pair.find(':')));
}

// An event names the device's ids in its properties, so a removed device
// is told apart as well as an added one. The key is "" for anything but a
// PCI function or a USB device.
std::string keyOf(udev_device& device) {
  const char* subsystem = udev_device_get_subsystem(&device);
  const char* name = udev_device_get_sysname(&device);
  const std::string_view kind = subsystem == nullptr ? "" : subsystem;
  if (name == nullptr) return {};
  if (kind == "pci") return std::string("pci ") + name;
  if (kind == "usb" && property(device, "DEVTYPE") == "usb_device") return std::string("usb ") + name;
  return {};
}

DeviceEntry entryOf(udev_device& device, bool usb) {
  DeviceEntry entry;
  entry.usb = usb;
  std::optional<uint16_t> vendor;
  if (usb) {
    // PRODUCT is "vendor/product/release" in hexadecimal without leading zeros.
    const std::string_view product = property(device, "PRODUCT");
    vendor = parseHexId(product.substr(0, product.find('/')));
  } else {
    vendor = vendorOfPair(property(device, "PCI_ID"));
    entry.subsystemVendor = vendorOfPair(property(device, "PCI_SUBSYS_ID")).value_or(vendor.value_or(0));
    entry.bridge = isPciBridgeClass(property(device, "PCI_CLASS"));
  }
  entry.readable = vendor.has_value();
  entry.vendor = vendor.value_or(0);
  return entry;
}

void closeIfOpen(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

HardwareMonitor::HardwareMonitor(std::filesystem::path root) : root_(std::move(root)) {
  listen();
  started_ = true;
}

HardwareMonitor::HardwareMonitor(std::filesystem::path root, StartLater) : root_(std::move(root)) {}

void HardwareMonitor::start() {
  const std::lock_guard lock(mutex_);
  if (started_) return;
  // Tried again in full after a failure.
  listen();
  started_ = true;
}

void HardwareMonitor::listen() {
  closeIfOpen(poller_);
  closeIfOpen(timer_);
  timerArmed_ = false;
  listening_ = hardwareListening();
  {
    const std::lock_guard lock(udevLock());
    context_.reset(udev_new());
    const char* source = ::access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
    if (context_) monitor_.reset(udev_monitor_new_from_netlink(context_.get(), source));
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "pci", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor_.get(), "usb", "usb_device") < 0 ||
        udev_monitor_enable_receiving(monitor_.get()) < 0) {
      const std::string why = std::string("the udev monitor cannot be set up (") + std::strerror(errno) + ")";
      monitor_.reset();
      if (listening_.hearsEvents) listening_ = {false, "netlink", why};
    }
  }
  // Enabled first, so nothing between the look and the first event is missed.
  configChanged();
  listed_.rebase(sysfs_.read());
  if (listening_.hearsEvents) return;

  // The timer runs only while vendors are configured (armTimer).
  timer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  poller_ = ::epoll_create1(EPOLL_CLOEXEC);
  epoll_event timerEvent{EPOLLIN, {}};
  bool ready = timer_ >= 0 && poller_ >= 0 && ::epoll_ctl(poller_, EPOLL_CTL_ADD, timer_, &timerEvent) == 0;
  if (ready && monitor_) {
    epoll_event socketEvent{EPOLLIN, {}};
    ready = ::epoll_ctl(poller_, EPOLL_CTL_ADD, udev_monitor_get_fd(monitor_.get()), &socketEvent) == 0;
  }
  if (ready && armTimer()) return;
  traceLine(std::string("cannot time the hardware's fingerprint (") + std::strerror(errno) + "); " +
            "devices that come or go are noticed when a session asks whether it is current");
  closeIfOpen(timer_);
  closeIfOpen(poller_);
}

HardwareMonitor::~HardwareMonitor() {
  closeIfOpen(poller_);
  closeIfOpen(timer_);
  const std::lock_guard lock(udevLock());
  monitor_.reset();
  context_.reset();
}

int HardwareMonitor::descriptor() const {
  if (poller_ >= 0) return poller_;
  return monitor_ ? udev_monitor_get_fd(monitor_.get()) : -1;
}

bool HardwareMonitor::vendorsConfigured() const {
  return config_ && (!config_->pciVendors.empty() || !config_->usbVendors.empty());
}

bool HardwareMonitor::armTimer() {
  if (timer_ < 0) return true;
  const bool wanted = vendorsConfigured();
  if (wanted == timerArmed_) return true;
  const long interval = wanted ? kFingerprintIntervalMs * 1000000L : 0;
  const itimerspec every{{0, interval}, {0, interval}};
  if (::timerfd_settime(timer_, 0, &every, nullptr) != 0) return false;
  timerArmed_ = wanted;
  return true;
}

bool HardwareMonitor::configChanged() {
  try {
    decltype(configStamp_) stamp;
    if (const auto file = serviceFile(root_, kHardwareFile)) {
      struct stat status {};
      if (::stat(file->c_str(), &status) == 0)
        stamp.emplace(*file, int64_t{status.st_size}, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec,
                      status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec, uint64_t{status.st_ino});
    }
    if (configRead_ && stamp == configStamp_) return false;
    configStamp_ = std::move(stamp);
    config_ = loadHardwareConfig(root_);
    configRead_ = true;
  } catch (const std::exception&) {
    // The service folder cannot be listed or read now: no vendors until it
    // can, and it is tried again the next time. Sessions report the fault.
    config_.reset();
    configRead_ = false;
  }
  return true;
}


namespace {

// The changes found under the monitor's lock, reported once it is let go:
// handlers are called with no lock of the service held.
class HeldReports {
public:
  HeldReports() = default;
  HeldReports(const HeldReports&) = delete;
  HeldReports& operator=(const HeldReports&) = delete;

  const ChangeSource::Report& collect() const { return collect_; }
  void pass(const ChangeSource::Report& report) const {
    for (const uint32_t change : changes_) report(change);
  }

private:
  std::vector<uint32_t> changes_;
  const ChangeSource::Report collect_ = [this](uint32_t change) { changes_.push_back(change); };
};

}  // namespace

void HardwareMonitor::drain(const Report& report) {
  HeldReports held;
  {
    const std::lock_guard lock(mutex_);
    // The settings watcher reports a change of hardware.ini itself.
    followConfig();
    if (timer_ >= 0) {
      uint64_t expirations = 0;
      if (::read(timer_, &expirations, sizeof expirations) == sizeof expirations) takeFingerprint(held.collect());
    }
    if (monitor_) receiveEvents(held.collect());
  }
  held.pass(report);
}

void HardwareMonitor::check(const Report& report) {
  if (listening_.hearsEvents) return;
  HeldReports held;
  {
    const std::lock_guard lock(mutex_);
    followConfig();
    takeFingerprint(held.collect());
  }
  held.pass(report);
}

void HardwareMonitor::othersChanged() {
  if (listening_.hearsEvents) return;
  const std::lock_guard lock(mutex_);
  followConfig();
}

MonitorLook HardwareMonitor::look() {
  const std::lock_guard lock(mutex_);
  MonitorLook look;
  look.events = events_;
  if (monitor_) {
    pollfd socket{udev_monitor_get_fd(monitor_.get()), POLLIN, 0};
    look.eventsPending = ::poll(&socket, 1, 0) != 0;  // an error as well: nothing known
  }
  look.devices = sysfs_.read();
  return look;
}

void HardwareMonitor::followConfig() {
  if (configChanged() && !armTimer())
    traceLine(std::string("cannot set the hardware fingerprint's timer (") + std::strerror(errno) +
              "); devices that come or go are noticed when a session asks whether it is current");
}

void HardwareMonitor::takeFingerprint(const Report& report) {
  // Nothing to list, nothing to look at.
  if (!vendorsConfigured()) return;
  listed_.update(sysfs_.read(), *config_, report);
}

void HardwareMonitor::receiveEvents(const Report& report) {
  struct Event {
    bool added;
    std::string key;
    DeviceEntry entry;
  };
  std::vector<Event> events;
  int lost = 0;  // the errno of a failed receive
  {
    const std::lock_guard lock(udevLock());
    while (true) {
      errno = 0;
      UdevDevice device{udev_monitor_receive_device(monitor_.get())};
      if (device || (errno != 0 && errno != EAGAIN && errno != EWOULDBLOCK)) ++events_;
      if (!device) {
        // EAGAIN: nothing more. ENOBUFS: the socket overran and events are
        // lost, so what is there now is not known from them.
        const int error = errno;
        if (error == EINTR) continue;
        if (error != 0 && error != EAGAIN && error != EWOULDBLOCK) lost = error;
        break;
      }
      const char* action = udev_device_get_action(device.get());
      const std::string_view what = action == nullptr ? "" : action;
      // "change", "bind", "move" and the like leave the set as it is.
      if (what != "add" && what != "remove") continue;
      std::string key = keyOf(*device);
      if (!key.empty()) events.push_back({what == "add", key, entryOf(*device, key[0] == 'u')});
    }
  }
  // Handlers are called with no lock of the service held.
  const HardwareConfig config = config_.value_or(HardwareConfig{});
  for (const Event& event : events) {
    if (event.added)
      listed_.added(event.key, event.entry, config, report);
    else
      listed_.removed(event.key, config, report);
  }
  if (lost != 0) {
    traceLine("the hardware monitor lost events (" + std::string(std::strerror(lost)) +
              "); the devices are read again");
    listed_.rebase(sysfs_.read());
    report(kZuSysChangeRescanned);
  }
}

}  // namespace zusys
