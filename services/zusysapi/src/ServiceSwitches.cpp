// SPDX-License-Identifier: MIT
#include "ServiceSwitches.h"

#include <sys/stat.h>

#include <array>
#include <mutex>
#include <string>
#include <string_view>

#include "KeyValueText.h"
#include "ParsedFile.h"
#include "ServicePaths.h"
#include "ValueParsing.h"
#include "platform/FileStatus.h"
#include "platform/UnreadablePlace.h"

namespace zusys {

namespace fs = std::filesystem;

namespace {

struct SwitchKey {
  std::string_view key;
  std::optional<ZuSysResult> ServiceSwitches::*member;
};

constexpr std::array<SwitchKey, 7> kSwitchKeys{{
    {"instantiate", &ServiceSwitches::instantiate},
    {"register_notification_handler", &ServiceSwitches::registerNotificationHandler},
    {"create_filter", &ServiceSwitches::createFilter},
    {"find_resources", &ServiceSwitches::findResources},
    {"next", &ServiceSwitches::next},
    {"enumerate_experts", &ServiceSwitches::enumerateExperts},
    {"get_expert_name", &ServiceSwitches::getExpertName},
}};

std::optional<TextProblem> apply(const KeyValueEntry& entry, ServiceSwitches& switches) {
  if (entry.key == "next_fail_after") {
    const auto count = parseUInt32(entry.value);
    if (!count) return TextProblem{entry.line, "next_fail_after must be a count"};
    switches.nextFailAfter = *count;
    return std::nullopt;
  }
  for (const auto& sw : kSwitchKeys) {
    if (sw.key != entry.key) continue;
    const auto code = parseFailMarker(entry.value);
    if (!code) return TextProblem{entry.line, "expected '!fail CODE' with a non-zero code"};
    switches.*sw.member = code;
    return std::nullopt;
  }
  return TextProblem{entry.line, "unknown switch '" + entry.key + "'"};
}

// The switches last read below a root, with the statuses that tell
// whether they still hold: the service folder's (a file coming, going or
// renamed in it changes that) and the file's, when there is one (a write
// changes that). Kept only when both had settled (zufile::settled), and
// never for a malformed file, which each call reports.
struct KeptSwitches {
  std::string root;
  zufile::FileVersion folder;
  std::optional<fs::path> file;
  zufile::FileVersion written;
  ServiceSwitches switches;
};

std::mutex keptLock;
std::optional<KeptSwitches> kept;

// What was kept for this root, if the folder (and the file) are as then.
std::optional<ServiceSwitches> keptFor(const fs::path& root, const struct stat& folder) {
  const std::lock_guard lock(keptLock);
  if (!kept || kept->root != root.native() || !(kept->folder == zufile::FileVersion::of(folder))) return std::nullopt;
  if (!kept->file) return kept->switches;
  struct stat now {};
  if (::stat(kept->file->c_str(), &now) != 0 || !(kept->written == zufile::FileVersion::of(now))) return std::nullopt;
  return kept->switches;
}

void keep(const fs::path& root, const struct stat& folder, std::optional<fs::path> file, const struct stat* written,
          const ServiceSwitches& switches) {
  if (!zufile::settled(folder) || (written != nullptr && !zufile::settled(*written))) return;
  KeptSwitches now{root.native(), zufile::FileVersion::of(folder), std::move(file),
                   written != nullptr ? zufile::FileVersion::of(*written) : zufile::FileVersion{}, switches};
  const std::lock_guard lock(keptLock);
  kept = std::move(now);
}

}  // namespace

ServiceSwitches loadServiceSwitches(const fs::path& root) {
  const auto dir = serviceDirectory(root);
  if (!dir) return {};
  // A folder and file as they were when last read: no look for the file's
  // name in every case, no read.
  const struct stat& folder = dir->status;
  const bool looked = dir->looked;
  if (looked) {
    if (auto same = keptFor(root, folder)) return *same;
  }
  const auto file = entryOf(*dir, kServiceSwitchesFile);
  if (!file) {
    if (looked) keep(root, folder, std::nullopt, nullptr, {});
    return {};
  }
  const auto parse = [](std::string_view text) -> std::variant<ServiceSwitches, TextProblem> {
    const KeyValueText lines = readKeyValueText(text);
    if (lines.problem) return *lines.problem;
    ServiceSwitches switches;
    for (const auto& entry : lines.entries)
      if (auto problem = apply(entry, switches)) return *problem;
    return switches;
  };
  struct stat written {};
  const zufile::FileAt at{AT_FDCWD, file->c_str()};
  const auto switches = readParsedFile<ServiceSwitches>(*file, parse, "switches ignored", &at, &written);
  if (!switches) return {};
  if (looked) keep(root, folder, *file, &written, *switches);
  return *switches;
}

ServiceSwitches loadServiceSwitchesIfReadable(const fs::path& root) {
  try {
    return loadServiceSwitches(root);
  } catch (const zufile::UnreadablePlace&) {
    return {};
  }
}

}  // namespace zusys
