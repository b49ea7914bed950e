/*
 * Remembers parsed descriptions by path and hands one out again only while the file's status is
 * unchanged. A run looks up with find, gathers what it used in a Reading, and keep then puts that
 * in place of the whole map, so a path the run did not add drops out.
 */
#include "DescriptionCache.h"

#include <ctime>
#include <utility>

namespace zusys {

namespace {

// Changes younger than this may not show in a file's times yet.
constexpr time_t kSettledSeconds = 2;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mode == b.st_mode &&
         sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

bool settled(const struct stat& info) {
  timespec now{};
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const time_t latest = info.st_mtim.tv_sec > info.st_ctim.tv_sec ? info.st_mtim.tv_sec : info.st_ctim.tv_sec;
  // Strict, in whole seconds: with now at 100, a file last changed at 97 is settled and one at 98
  // is not. The younger one could be written again without its times moving, so add leaves it out.
  return latest + kSettledSeconds < now.tv_sec;
}

}  // namespace

std::shared_ptr<const DeviceDescription> DescriptionCache::find(const std::string& path,
                                                                const struct stat& info) const {
  std::lock_guard guard(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || !sameFile(found->second.info, info)) return nullptr;
  return found->second.device;
}

void DescriptionCache::Reading::add(const std::string& path, const struct stat& info,
                                    std::shared_ptr<const DeviceDescription> device) {
  if (settled(info)) entries_[path] = Entry{info, std::move(device)};
}

void DescriptionCache::keep(Reading reading) {
  std::lock_guard guard(mutex_);
  entries_ = std::move(reading.entries_);
}

}  // namespace zusys
