// SPDX-License-Identifier: MIT
// Failure switches of <root>/system/zusysapi/service.ini: each makes one
// operation of the service fail with a given code, for testing callers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "zusysapi.h"

namespace zusys {

struct ServiceSwitches {
  std::optional<ZuSysResult> instantiate;
  std::optional<ZuSysResult> registerNotificationHandler;
  std::optional<ZuSysResult> createFilter;
  std::optional<ZuSysResult> findResources;
  std::optional<ZuSysResult> next;  // next of a resource enumerator
  uint32_t nextFailAfter = 0;       // calls of next that succeed before it fails
  std::optional<ZuSysResult> enumerateExperts;
  std::optional<ZuSysResult> getExpertName;
};

// Read afresh on every call; no file means no switches. A malformed file is
// reported in one trace line and ignored as a whole; a place on the way
// that cannot be read throws zufile::UnreadablePlace.
ServiceSwitches loadServiceSwitches(const std::filesystem::path& root);
// The same, but a place that cannot be read means no switches: for the
// framework's making and a handler's registration, which read nothing else,
// so that the first search reports the place instead of a framework that
// could not be made.
ServiceSwitches loadServiceSwitchesIfReadable(const std::filesystem::path& root);

}  // namespace zusys
