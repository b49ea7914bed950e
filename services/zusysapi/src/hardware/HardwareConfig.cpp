// SPDX-License-Identifier: MIT
#include "HardwareConfig.h"

#include <string>

#include "NoCase.h"
#include "PciAddress.h"

namespace zusys {

namespace {

// Reads the settings that decide which PCI and USB vendors are taken and which id serves as a PCI
// device's product number. parseHardwareConfig fills the vendor sets and the rules per vendor, or
// returns the first problem with its line; the const members then answer from that state. No key
// read here sets everyVendor, which overrides both vendor sets when it is true.
constexpr std::string_view kRulePrefix = "pci_product_number_";

// The result is the problem's text, so nothing means success, also for an empty list. Blanks and
// commas separate alike, in runs of any length. Ids read before a bad one stay in the set, which
// does no harm as the caller then drops the whole config.
std::optional<std::string> readIdList(std::string_view list, std::set<uint16_t>& ids) {
  while (true) {
    const auto start = list.find_first_not_of(" \t,");
    if (start == std::string_view::npos) return std::nullopt;
    list.remove_prefix(start);
    const auto end = list.find_first_of(" \t,");
    const std::string_view item = list.substr(0, end);
    const auto id = parseHexId(item);
    if (!id) return "'" + std::string(item) + "' is not a hexadecimal id from 0 to ffff";
    ids.insert(*id);
    if (end == std::string_view::npos) return std::nullopt;
    list.remove_prefix(end);
  }
}

std::optional<ProductNumberRule> parseRule(std::string_view text) {
  if (text == "automatic") return ProductNumberRule::Automatic;
  if (text == "device") return ProductNumberRule::Device;
  if (text == "subsystem") return ProductNumberRule::Subsystem;
  return std::nullopt;
}

}  // namespace

bool HardwareConfig::takesPci(uint16_t vendor, uint16_t subsystemVendor) const {
  // Either vendor is enough, so a card whose chip comes from another vendor is still taken by its
  // subsystem vendor.
  return everyVendor || pciVendors.count(vendor) != 0 || pciVendors.count(subsystemVendor) != 0;
}

bool HardwareConfig::takesUsb(uint16_t vendor) const { return everyVendor || usbVendors.count(vendor) != 0; }

uint32_t HardwareConfig::pciProductNumber(const PciIds& ids) const {
  // Rules are keyed by the function's own vendor, not the subsystem's; a vendor without a rule is
  // treated as automatic.
  const auto rule = pciRules.find(ids.vendor);
  switch (rule == pciRules.end() ? ProductNumberRule::Automatic : rule->second) {
    case ProductNumberRule::Device: return ids.device;
    case ProductNumberRule::Subsystem: return ids.subsystemDevice;
    case ProductNumberRule::Automatic: break;
  }
  // With 2c3d in pciVendors, a function of vendor 1111 and subsystem vendor 2c3d reports its
  // subsystem device id; with any other subsystem vendor it reports its device id, unless
  // everyVendor is set.
  return (everyVendor || pciVendors.count(ids.subsystemVendor) != 0) ? ids.subsystemDevice : ids.device;
}

std::variant<HardwareConfig, TextProblem> parseHardwareConfig(std::string_view text) {
  const KeyValueText lines = readKeyValueText(text);
  if (lines.problem) return *lines.problem;
  HardwareConfig config;
  std::map<uint16_t, int> ruleLines;
  for (const auto& entry : lines.entries) {
    if (entry.key == "pci_vendors" || entry.key == "usb_vendors") {
      auto& ids = entry.key == "pci_vendors" ? config.pciVendors : config.usbVendors;
      if (auto problem = readIdList(entry.value, ids))
        return TextProblem{entry.line, entry.key + ": " + *problem};
    } else if (entry.key.substr(0, kRulePrefix.size()) == kRulePrefix) {
      const auto vendor = parseHexId(std::string_view(entry.key).substr(kRulePrefix.size()));
      if (!vendor)
        return TextProblem{entry.line, "'" + entry.key + "' must end in a hexadecimal vendor id"};
      // Only the comparison ignores case; the problem below quotes the value as it was written.
      const auto rule = parseRule(lowerCase(entry.value));
      if (!rule)
        return TextProblem{entry.line, entry.key +
                                           " must be automatic, device or subsystem, got '" +
                                           entry.value + "'"};
      // The lookup uses the parsed number, so two keys that spell one vendor id differently still
      // collide instead of the later rule replacing the earlier.
      if (const auto earlier = ruleLines.find(*vendor); earlier != ruleLines.end())
        return TextProblem{entry.line, "vendor " + formatHexId(*vendor) +
                                           " has a product number rule already (line " +
                                           std::to_string(earlier->second) + ")"};
      ruleLines[*vendor] = entry.line;
      config.pciRules[*vendor] = *rule;
    } else {
      // An unknown key fails the whole text, so a misspelt setting is reported and not silently
      // ignored.
      return TextProblem{entry.line, "unknown key '" + entry.key + "'"};
    }
  }
  return config;
}

}  // namespace zusys
