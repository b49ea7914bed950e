// SPDX-License-Identifier: MIT
#include "DescriptionCache.h"

#include <utility>

#include "platform/FileStatus.h"

namespace zusys {

std::shared_ptr<const DeviceDescription> DescriptionCache::find(const std::string& path,
                                                                const struct stat& info) const {
  std::lock_guard guard(mutex_);
  const auto found = entries_.find(path);
  if (found == entries_.end() || !zufile::sameStatus(found->second.info, info)) return nullptr;
  return found->second.device;
}

void DescriptionCache::Reading::add(const std::string& path, const struct stat& info,
                                    std::shared_ptr<const DeviceDescription> device) {
  if (zufile::settled(info)) entries_[path] = Entry{info, std::move(device)};
}

void DescriptionCache::keep(Reading reading) {
  std::lock_guard guard(mutex_);
  entries_ = std::move(reading.entries_);
}

}  // namespace zusys
