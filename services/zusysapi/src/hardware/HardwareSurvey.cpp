// SPDX-License-Identifier: MIT
#include "HardwareSurvey.h"

#include <algorithm>
#include <memory>

#include "DeviceText.h"
#include "HardwareDescription.h"
#include "HardwareScan.h"
#include "PciPath.h"
#include "ServicePaths.h"
#include "UdevObjects.h"
#include "WideText.h"
#include "zusysapi.h"

namespace zusys {

namespace {

// Compares what the configured vendors' scan finds with what a scan for every vendor finds, and
// both with the settings files. surveyHardware loads the settings, scans twice, describes the
// listed devices and then lets the helpers add the unlisted devices, absent chassis slots,
// unmatched aliases and alias collisions to one HardwareSurvey. The list of devices has to be
// filled before the collisions are sought, since they take their labels from it by index.
// Descriptions are made a second time without aliases, which shows the names that aliases changed.
std::string pciLabel(const PciFunctionData& function) {
  return "PCI function " + formatPciAddress(function.address()) + " (" + formatHexId(function.ids.vendor) + ":" +
         formatHexId(function.ids.device) + ")";
}

std::string usbLabel(const UsbDeviceData& device) {
  // The serial number is cleaned for the label only; addUnmatchedAliases compares it as it was
  // read.
  return "USB device " + device.port + " (" + formatHexId(device.vendor) + ":" + formatHexId(device.product) +
         (device.serial.empty() ? std::string(", no serial number") : ", serial " + cleanDeviceText(device.serial)) +
         ")";
}

// A configuration that takes every vendor, so that the expert's own scan
// reads what it would list of each.
HardwareConfig everyVendor(const HardwareConfig& config) {
  // Works on a copy, so the caller's vendors stay as configured. Since the scan still gets a
  // config, it leaves out bridges, which scanEveryDevice would include.
  HardwareConfig every = config;
  every.everyVendor = true;
  return every;
}

// The path from the root bus of every PCI function, bridges included.
std::vector<std::vector<PciAddress>> pciChains() {
  std::vector<std::vector<PciAddress>> chains;
  // listDevices expects its caller to hold this lock. surveyHardware calls here after its scans
  // have returned and given it up.
  const std::lock_guard lock(udevLock());
  UdevContext context(udev_new());
  if (!context) return chains;
  for (const auto& path : listDevices(*context, "pci")) {
    // Opened directly and not through readPciFunction, which drops bridges: a chassis slot may
    // name a bridge with nothing behind it.
    UdevDevice device(udev_device_new_from_syspath(context.get(), path.c_str()));
    const char* devpath = device ? udev_device_get_devpath(device.get()) : nullptr;
    if (devpath == nullptr) continue;
    // Empty chains are left out, which onThisMachine relies on when it calls chain.back().
    if (auto chain = pciChain(devpath); !chain.empty()) chains.push_back(std::move(chain));
  }
  return chains;
}

// A slot is given either by bus number or by the path to a bridge, and one matching chain is
// enough.
bool onThisMachine(const ChassisSlot& slot, const std::vector<std::vector<PciAddress>>& chains) {
  for (const auto& chain : chains) {
    if (const auto* bus = std::get_if<BusLocation>(&slot.location)) {
      // The last address of a chain is the function itself. The slot's number includes the domain:
      // bus 04 in domain 1 is 1 * 256 + 4 = 260. A bus on which no function was found counts as
      // absent.
      if (pciBusNumber(chain.back()) == bus->bus) return true;
      continue;
    }
    const PciPath& bridge = std::get<BridgeLocation>(slot.location).bridge;
    // Tries each leading part of the chain, from the first address alone to the whole chain. A
    // bridge is thus found through its own chain as well as through that of a device behind it.
    for (size_t length = 1; length <= chain.size(); ++length)
      if (pathOf(chain, length) == bridge) return true;
  }
  return false;
}

// The alias maps are keyed by device, so finding one by its alias means walking them, PCI first.
// The result is empty when neither holds the alias.
std::string aliasedDevice(const Aliases& aliases, const std::string& alias) {
  for (const auto& [address, name] : aliases.pci)
    if (name == alias) return "pci " + formatPciAddress(address);
  for (const auto& [identity, name] : aliases.usb)
    if (name == alias)
      return "usb " + formatHexId(identity.vendor) + ":" + formatHexId(identity.product) + " " + identity.serial;
  return "";
}

// Empty text stands for a property that is absent or of another type as well as for one that is
// empty.
std::string textOf(const DeviceDescription& device, uint32_t id) {
  const PropertySetting* setting = device.find(id);
  const auto* text = setting != nullptr ? std::get_if<std::u16string>(&setting->value) : nullptr;
  return text != nullptr ? utf16ToUtf8(text->c_str()) : std::string();
}

// 0 when the property is absent or is not a uint32_t.
uint32_t productOf(const DeviceDescription& device) {
  const PropertySetting* setting = device.find(kZuSysPropProductId);
  const auto* number = setting != nullptr ? std::get_if<uint32_t>(&setting->value) : nullptr;
  return number != nullptr ? *number : 0;
}

void addUnlisted(const HardwareInventory& every, const HardwareConfig& config, HardwareSurvey& survey) {
  for (const PciFunctionData& function : every.pci) {
    if (config.takesPci(function.ids.vendor, function.ids.subsystemVendor)) continue;
    // A PCI function can be listed through its vendor or its subsystem vendor, so each gets an
    // entry of its own. Vendor 1c2d with subsystem vendor 2c3d gives two entries, 2c3d first; with
    // subsystem vendor 0 or FFFF only 1c2d is left, and two equal ids give one entry.
    std::vector<uint16_t> candidates;
    if (function.ids.subsystemVendor != 0 && function.ids.subsystemVendor != 0xFFFF)
      candidates.push_back(function.ids.subsystemVendor);
    if (function.ids.vendor != function.ids.subsystemVendor) candidates.push_back(function.ids.vendor);
    for (const uint16_t vendor : candidates) {
      // The product number is asked of a copy with just this vendor added, so that it is the
      // number the function would have once that vendor is configured.
      HardwareConfig with = config;
      with.pciVendors.insert(vendor);
      survey.unlisted.push_back({pciLabel(function), false, vendor, with.pciProductNumber(function.ids), "", ""});
    }
  }
  for (const UsbDeviceData& device : every.usb) {
    // A USB device has one vendor id, so it gets one entry, and its product id is the product
    // number.
    if (!config.takesUsb(device.vendor))
      survey.unlisted.push_back({usbLabel(device), true, device.vendor, device.product, "", ""});
  }
}

void addUnmatchedAliases(const HardwareInventory& listed, const HardwareInventory& every, const Aliases& aliases,
                         HardwareSurvey& survey) {
  // Gives 0 for an alias without a recorded line.
  const auto lineOf = [&](const std::string& alias) {
    const auto at = aliases.lines.find(alias);
    return at != aliases.lines.end() ? at->second : 0;
  };
  for (const auto& [address, alias] : aliases.pci) {
    const auto at = [&address = address](const PciFunctionData& function) { return function.address() == address; };
    if (std::any_of(listed.pci.begin(), listed.pci.end(), at)) continue;
    UnmatchedAlias unmatched{alias, lineOf(alias), "pci " + formatPciAddress(address), std::nullopt};
    // The device may be present although its vendor is not configured; its label then says so.
    // nullopt means that the wider scan did not find it either.
    if (const auto other = std::find_if(every.pci.begin(), every.pci.end(), at); other != every.pci.end())
      unmatched.presentUnlisted = pciLabel(*other);
    survey.unmatchedAliases.push_back(std::move(unmatched));
  }
  for (const auto& [identity, alias] : aliases.usb) {
    const auto at = [&identity = identity](const UsbDeviceData& device) {
      // Vendor, product and serial number must all agree, so a second unit of the same model does
      // not satisfy the alias.
      return UsbIdentity{device.vendor, device.product, device.serial} == identity;
    };
    if (std::any_of(listed.usb.begin(), listed.usb.end(), at)) continue;
    UnmatchedAlias unmatched{alias, lineOf(alias),
                             "usb " + formatHexId(identity.vendor) + ":" + formatHexId(identity.product) + " " +
                                 identity.serial,
                             std::nullopt};
    if (const auto other = std::find_if(every.usb.begin(), every.usb.end(), at); other != every.usb.end())
      unmatched.presentUnlisted = usbLabel(*other);
    survey.unmatchedAliases.push_back(std::move(unmatched));
  }
}

// A device listed under another name than it has without any alias was
// pushed aside by the alias its default name equals (the longest one that
// the name it would have begins with).
void addAliasCollisions(const std::vector<std::shared_ptr<const DeviceDescription>>& withAliases,
                        const std::vector<std::shared_ptr<const DeviceDescription>>& withoutAliases,
                        const Aliases& aliases, HardwareSurvey& survey) {
  // The two lists are paired by index, so they must describe the same inventory in the same order
  // and differ only in the aliases given.
  for (size_t i = 0; i < withAliases.size() && i < withoutAliases.size(); ++i) {
    const std::string name = textOf(*withAliases[i], kZuSysPropName);
    const std::string plain = textOf(*withoutAliases[i], kZuSysPropName);
    if (name == plain) continue;
    const std::pair<const std::string, int>* cause = nullptr;
    for (const auto& entry : aliases.lines) {
      const std::string alias = cleanDeviceText(entry.first);
      // The underscore keeps the match to whole parts of a name: alias "DMM" fits the plain names
      // "DMM" and "DMM_2" but not "DMM2".
      const bool equal = plain == alias || plain.rfind(alias + "_", 0) == 0;
      // Of several that fit, the longest wins: for "DMM_A_1" the alias "DMM_A" is preferred to
      // "DMM". Between equal lengths the first one met stays.
      if (equal && (cause == nullptr || alias.size() > cleanDeviceText(cause->first).size())) cause = &entry;
    }
    // A changed name that no alias accounts for is not reported.
    if (cause != nullptr)
      survey.aliasCollisions.push_back(
          {cause->first, cause->second, aliasedDevice(aliases, cause->first), survey.listed[i].label, name});
  }
}

}  // namespace

HardwareSurvey surveyHardware(const std::filesystem::path& root) {
  HardwareSurvey survey;
  // Without hardware.ini the expert lists nothing and reads neither of the
  // other two files.
  survey.settings = serviceFile(root, kHardwareFile) ? loadHardwareSettings(root) : HardwareSettings{};
  // Only a hardware.ini that is there but could not be loaded ends the survey here. A missing one
  // gave empty settings, and the survey goes on to report the devices it could list.
  if (!survey.settings) return survey;
  const HardwareSettings& settings = *survey.settings;
  const HardwareInventory listed = scanHardware(settings.config);
  const HardwareInventory every = scanHardware(everyVendor(settings.config));

  const auto described = describeHardware(listed, settings);
  for (const PciFunctionData& function : listed.pci) {
    // The subsystem vendor is named when the configuration has it among its PCI vendors, even if
    // the function's own vendor is configured too.
    const uint16_t vendor = settings.config.pciVendors.count(function.ids.subsystemVendor) != 0
                                ? function.ids.subsystemVendor
                                : function.ids.vendor;
    survey.listed.push_back({pciLabel(function), false, vendor, 0, "", ""});
  }
  for (const UsbDeviceData& device : listed.usb) survey.listed.push_back({usbLabel(device), true, device.vendor, 0, "", ""});
  // Labels were added PCI first, then USB. Descriptions are matched to them by index, so
  // describeHardware has to keep that order.
  for (size_t i = 0; i < survey.listed.size() && i < described.size(); ++i) {
    survey.listed[i].productNumber = productOf(*described[i]);
    survey.listed[i].name = textOf(*described[i], kZuSysPropName);
    survey.listed[i].alias = textOf(*described[i], kZuSysPropAlias);
  }

  addUnlisted(every, settings.config, survey);
  const auto chains = pciChains();
  for (const ChassisSlot& slot : settings.chassis.slots)
    if (!onThisMachine(slot, chains)) survey.absentChassisSlots.push_back(slot);
  addUnmatchedAliases(listed, every, settings.aliases, survey);
  HardwareSettings withoutAliases{settings.config, settings.chassis, {}};
  addAliasCollisions(described, describeHardware(listed, withoutAliases), settings.aliases, survey);
  // In file order, as a reader goes through the file.
  const auto byLine = [](const auto& a, const auto& b) { return a.line < b.line; };
  // Stable, so entries with the same line keep the order they were added in, PCI before USB.
  std::stable_sort(survey.unmatchedAliases.begin(), survey.unmatchedAliases.end(), byLine);
  std::stable_sort(survey.aliasCollisions.begin(), survey.aliasCollisions.end(), byLine);
  return survey;
}

}  // namespace zusys
