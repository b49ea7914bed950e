// SPDX-License-Identifier: MIT
#include "ServiceSwitches.h"

#include <array>
#include <string_view>

#include "KeyValueText.h"
#include "ParsedFile.h"
#include "ServicePaths.h"
#include "ValueParsing.h"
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

}  // namespace

ServiceSwitches loadServiceSwitches(const fs::path& root) {
  const auto file = serviceFile(root, kServiceSwitchesFile);
  if (!file) return {};
  const auto parse = [](std::string_view text) -> std::variant<ServiceSwitches, TextProblem> {
    const KeyValueText lines = readKeyValueText(text);
    if (lines.problem) return *lines.problem;
    ServiceSwitches switches;
    for (const auto& entry : lines.entries)
      if (auto problem = apply(entry, switches)) return *problem;
    return switches;
  };
  return readParsedFile<ServiceSwitches>(*file, parse, "switches ignored").value_or(ServiceSwitches{});
}

ServiceSwitches loadServiceSwitchesIfReadable(const fs::path& root) {
  try {
    return loadServiceSwitches(root);
  } catch (const zufile::UnreadablePlace&) {
    return {};
  }
}

}  // namespace zusys
