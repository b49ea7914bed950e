// SPDX-License-Identifier: MIT
#include "HardwareExpert.h"

#include "HardwareDescription.h"
#include "HardwareMonitor.h"
#include "HardwareScan.h"
#include "HardwareSettings.h"

namespace zusys {

std::vector<std::shared_ptr<const DeviceDescription>> HardwareExpert::devices(const std::filesystem::path& root) {
  const auto settings = loadHardwareSettings(root);
  if (!settings) return {};
  return describeHardware(scan(settings->config)->inventory, *settings);
}

std::shared_ptr<const HardwareExpert::Scan> HardwareExpert::scan(const HardwareConfig& config) {
  // Counted and looked at before the scan: a change while it runs makes
  // the next search scan again, and never leaves a device out of it.
  const uint64_t changes = changes_.load();
  HardwareFingerprint fingerprint = fingerprintHardware(monitor_().look());
  {
    const std::lock_guard lock(mutex_);
    if (kept_ && kept_->changes == changes && kept_->config == config &&
        fingerprint.unchangedSince(kept_->fingerprint))
      return kept_;
  }
  auto fresh = std::make_shared<Scan>();
  fresh->config = config;
  fresh->changes = changes;
  fresh->fingerprint = std::move(fingerprint);
  fresh->inventory = scanHardware(config);
  if (fresh->fingerprint.settled) {
    const std::lock_guard lock(mutex_);
    kept_ = fresh;
  }
  return fresh;
}

}  // namespace zusys
