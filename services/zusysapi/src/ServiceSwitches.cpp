#include "ServiceSwitches.h"

#include <array>
#include <string_view>

#include "KeyValueText.h"
#include "ServicePaths.h"
#include "TextFile.h"
#include "Trace.h"
#include "ValueParsing.h"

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
  const auto dir = resolveBelow(root, kServiceDirectory);
  if (!dir) return {};
  const auto file = resolveEntry(*dir, kServiceSwitchesFile);
  if (!file) return {};
  std::string why;
  const auto text = readWholeFile(*file, why);
  if (!text) {
    traceLine(file->string() + ": cannot be read (" + why + "); switches ignored");
    return {};
  }
  const KeyValueText lines = readKeyValueText(*text);
  std::optional<TextProblem> problem = lines.problem;
  ServiceSwitches switches;
  for (size_t i = 0; !problem && i < lines.entries.size(); ++i)
    problem = apply(lines.entries[i], switches);
  if (problem) {
    traceLine(file->string() + ":" + std::to_string(problem->line) + ": " + problem->message +
              "; switches ignored");
    return {};
  }
  return switches;
}

}  // namespace zusys
