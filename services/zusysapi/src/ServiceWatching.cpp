// SPDX-License-Identifier: MIT
#include "ServiceWatching.h"

#include <string_view>

#include "DescriptionWatcher.h"
#include "descriptions/DescriptionEncoding.h"
#include "platform/FileStatus.h"
#include "zusysapi.h"

namespace zusys {

namespace {

// The monitor as the watcher thread's source, while the framework keeps
// it too: a start that fails leaves it to the hardware expert and the
// next start.
class SharedSource final : public ChangeSource {
public:
  explicit SharedSource(std::shared_ptr<ChangeSource> source) : source_(std::move(source)) {}
  int descriptor() const override { return source_->descriptor(); }
  void drain(const Report& report) override { source_->drain(report); }
  void check(const Report& report) override { source_->check(report); }
  void othersChanged() override { source_->othersChanged(); }

private:
  const std::shared_ptr<ChangeSource> source_;
};

// Two 64-bit hashes with different starts and multipliers, of texts a byte
// at a time and of numbers a word at a time.
class Hash {
public:
  void value(uint64_t word) {
    first_ = (first_ ^ word) * 0x100000001B3ULL;
    first_ ^= first_ >> 29;
    second_ = (second_ ^ word) * 0x9E3779B97F4A7C15ULL;
    second_ ^= second_ >> 31;
  }
  void text(std::string_view text) {
    value(text.size());
    for (const unsigned char byte : text) {
      first_ = (first_ ^ byte) * 0x100000001B3ULL;
      second_ = (second_ ^ byte) * 0x9E3779B97F4A7C15ULL;
    }
  }
  ServiceWatching::Seen seen(bool withDescriptions) const { return {first_, second_, withDescriptions}; }

private:
  uint64_t first_ = 0xCBF29CE484222325ULL;
  uint64_t second_ = 0x84222325CBF29CE4ULL;
};

void hashVersion(Hash& hash, const zufile::FileVersion& version) {
  for (const uint64_t field : {version.device, version.inode, static_cast<uint64_t>(version.size),
                               static_cast<uint64_t>(version.modified), static_cast<uint64_t>(version.changed),
                               uint64_t{version.mode}})
    hash.value(field);
}

// A file written in the last two seconds may be written again without a
// change of its status.
bool young(const DeviceListing& listing) {
  for (const ListedDescriptionFile& file : listing.files)
    if (!zufile::settled(file.version.modified, file.version.changed)) return true;
  return false;
}

}  // namespace

ServiceWatching::ServiceWatching(std::filesystem::path root, bool onDemand, ChangeSource::Report callback)
    : root_(std::move(root)),
      callback_(std::move(callback)),
      monitor_(std::make_shared<HardwareMonitor>(root_, HardwareMonitor::StartLater{})) {
  if (!onDemand) startOnce();
}

ServiceWatching::~ServiceWatching() { watcher_.reset(); }

HardwareMonitor& ServiceWatching::startedMonitor() {
  startOnce();
  return *monitor_;
}

ServiceWatching::Seen ServiceWatching::see(const DescriptionStamp& settings, const DeviceListing& listing,
                                           bool withDescriptions) {
  Hash hash;
  for (const FileMark& mark : settings) {
    hash.text(mark.path);
    for (const uint64_t field : {static_cast<uint64_t>(mark.error), mark.device, mark.inode, mark.size, mark.mode,
                                 static_cast<uint64_t>(mark.modified), static_cast<uint64_t>(mark.changed)})
      hash.value(field);
  }
  hash.value(listing.files.size());
  for (const ListedDescriptionFile& file : listing.files) {
    hash.text(file.name);
    hash.value(static_cast<uint64_t>(file.gone));
    hashVersion(hash, file.version);
  }
  if (withDescriptions) {
    for (const auto& device : listing.devices) hash.text(encodeDescription(*device));
  }
  return hash.seen(withDescriptions);
}

DeviceListing ServiceWatching::list() {
  if (started_.load()) return listDevices(root_);
  DeviceListing listing;
  bool changed = false, watchNow = false;
  {
    const std::shared_lock listed(listingLock_);
    if (watching_) return listDevices(root_);
    // The settings files before the listing: the hardware expert reads
    // them after it. Only their status is kept, so one written lately has
    // the watching start first.
    DescriptionStamp settings;
    markSettingsFiles(root_, settings);
    watchNow = !settled(settings);
    if (!watchNow) {
      listing = listDevices(root_);
      const bool withDescriptions = young(listing);
      const std::lock_guard lock(baselineLock_);
      if (baseline_) changed = see(settings, listing, baseline_->withDescriptions) != *baseline_;
      if (!baseline_ || changed || withDescriptions != baseline_->withDescriptions)
        baseline_ = see(settings, listing, withDescriptions);
    }
  }
  if (watchNow) {
    startOnce();
    return listDevices(root_);
  }
  // With no lock held: a change since the baseline, maybe before the views
  // of the sessions now listing, so each of them counts it.
  if (changed) callback_(kZuSysChangeRescanned);
  return listing;
}

void ServiceWatching::check() {
  startOnce();
  if (watcher_) watcher_->check();
}

std::shared_ptr<const DeviceListing> ServiceWatching::look() {
  if (!started_.load()) return std::make_shared<const DeviceListing>(list());
  check();
  return nullptr;
}

std::shared_ptr<const DeviceListing> ServiceWatching::glance() {
  if (!started_.load() && sameStatusesAsBaseline()) return nullptr;
  return look();
}

// Held shared, the listing lock keeps a start from comparing before this
// has: what it finds the same needs no report, before or after the start.
bool ServiceWatching::sameStatusesAsBaseline() {
  const std::shared_lock listed(listingLock_);
  if (watching_) return false;
  std::optional<Seen> baseline;
  {
    const std::lock_guard lock(baselineLock_);
    baseline = baseline_;
  }
  if (!baseline || baseline->withDescriptions) return false;
  DescriptionStamp settings;
  markSettingsFiles(root_, settings);
  if (!settled(settings)) return false;
  DeviceListing statuses;
  statuses.files = listDescriptionStatuses(root_);
  return see(settings, statuses, false) == *baseline;
}

ServiceWatching::Seen ServiceWatching::seeNow(bool withDescriptions) {
  DescriptionStamp settings;
  markSettingsFiles(root_, settings);
  return see(settings, listDevices(root_), withDescriptions);
}

void ServiceWatching::startOnce() {
  if (started_.load()) return;
  const std::lock_guard lock(startLock_);
  // Not again from a handler that the start itself calls.
  if (started_.load() || starting_) return;
  starting_ = true;
  try {
    start();
  } catch (...) {
    starting_ = false;
    throw;
  }
  starting_ = false;
  started_.store(true);
}

// Each source is set up before it is compared with what was seen: a change
// after its set-up is heard, one before it is found by the comparison.
void ServiceWatching::start() {
  std::vector<std::unique_ptr<ChangeSource>> sources;
  sources.push_back(std::make_unique<DescriptionWatcher>(root_));
  monitor_->start();
  sources.push_back(std::make_unique<SharedSource>(monitor_));
  auto watcher = std::make_unique<ServiceWatcher>(std::move(sources), callback_);
  std::optional<Seen> baseline;
  {
    const std::unique_lock listing(listingLock_);
    watching_ = true;
    const std::lock_guard lock(baselineLock_);
    baseline.swap(baseline_);
  }
  bool changed = false;
  try {
    changed = baseline && seeNow(baseline->withDescriptions) != *baseline;
  } catch (...) {
    // Seen again by the next start; the caller counts this failed check as a change.
    const std::unique_lock listing(listingLock_);
    watching_ = false;
    const std::lock_guard lock(baselineLock_);
    if (!baseline_) baseline_ = std::move(baseline);
    throw;
  }
  watcher_ = std::move(watcher);
  if (changed) callback_(kZuSysChangeRescanned);
}

}  // namespace zusys
