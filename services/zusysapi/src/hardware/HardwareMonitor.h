// SPDX-License-Identifier: MIT
// Hot-plug: which configured vendors' devices are there, kept up to date
// from udev's events for the pci and usb subsystems and, where this process
// cannot hear them (hardwareListening), from a fingerprint taken at each
// check and, while hardware.ini names vendors, every kFingerprintIntervalMs
// as well (without vendors the monitor never wakes for it). A change is
// reported only when that set changes.
// Threads: drain and othersChanged on the watcher thread, check on any
// thread at the same time; one lock over the view.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "ChangeSource.h"
#include "HardwareConfig.h"
#include "HardwareFingerprint.h"
#include "HardwareListening.h"
#include "ListedDevices.h"
#include "SysfsDevices.h"
#include "UdevObjects.h"

namespace zusys {

class HardwareMonitor final : public ChangeSource {
public:
  // Listens to udev's events once the udev daemon runs (its database is
  // then complete when an event arrives), else to the kernel's.
  explicit HardwareMonitor(std::filesystem::path root);
  // One that sets up nothing until start, which must come before any
  // other call.
  struct StartLater {};
  HardwareMonitor(std::filesystem::path root, StartLater);
  ~HardwareMonitor() override;

  // Listens as the first constructor does; nothing once it did.
  void start();

  // The monitor's socket, or, with the fingerprint, a descriptor that turns
  // readable for the socket and for the fingerprint's timer.
  int descriptor() const override;
  // hardware.ini is read again whenever it changes, so a vendor added to it
  // counts at once.
  void drain(const Report& report) override;
  // Without events: a fingerprint now. With them: nothing.
  void check(const Report& report) override;
  // hardware.ini may have changed: the timer follows its vendors.
  void othersChanged() override;

  // Which way this monitor learns of changes.
  const HardwareListening& listening() const { return listening_; }
  // Every PCI function and USB device in sysfs now, with their ids, read
  // as the fingerprint reads them (the ids of an entry seen before are not
  // read again), and the events so far. Any thread.
  MonitorLook look();

private:
  // Set when hardware.ini changed since the last call: the vendors now.
  bool configChanged();
  // configChanged, and the timer armed or stopped as the vendors say.
  void followConfig();
  bool vendorsConfigured() const;
  // Runs the timer while vendors are configured; false (errno set) when
  // it cannot be set.
  bool armTimer();
  void listen();
  void receiveEvents(const Report& report);
  void takeFingerprint(const Report& report);

  const std::filesystem::path root_;
  HardwareListening listening_;
  UdevContext context_;
  UdevMonitor monitor_;
  std::mutex mutex_;  // over everything below but the descriptors
  int timer_ = -1;
  bool timerArmed_ = false;
  int poller_ = -1;  // epoll over the socket and the timer
  bool configRead_ = false;
  // hardware.ini's path, size, times of change and inode; nullopt when missing.
  std::optional<std::tuple<std::filesystem::path, int64_t, int64_t, int64_t, uint64_t>> configStamp_;
  std::optional<HardwareConfig> config_;
  SysfsDevices sysfs_;
  ListedDevices listed_;
  uint64_t events_ = 0;  // received, and receive errors
  bool started_ = false;
};

}  // namespace zusys
