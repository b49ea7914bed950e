// SPDX-License-Identifier: MIT
// The doctor's checks of this machine's hardware against the settings
// files and the registrations, from the hardware expert's own survey: a
// listed device no registration names, a registered product of a vendor
// hardware.ini does not name, chassis.ini and aliases.ini entries that no
// device here matches, and an alias that renames another device.
#include <algorithm>
#include <set>
#include <string>

#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"
#include "diagnosis/RootLayout.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zucli {

namespace diagnosis = zuvarnok::diagnosis;

namespace {

// Takes one survey of the machine's hardware and holds it against the registrations, the chassis
// and alias settings and the simulated devices, turning mismatches into warnings.
// checkHardwareDevices makes the survey and hands it to four checks, which depend on nothing from
// one another. Warnings point at a settings file whose path comes from settingsFile, or at a
// description file when a name clash has no alias line to blame.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string vendorKey(const diagnosis::SurveyedDevice& device) { return device.usb ? "usb_vendors" : "pci_vendors"; }

const std::string& vendorOf(const diagnosis::SurveyedDevice& device) { return device.vendor; }

// Where the expert finds the file, or would.
std::string settingsFile(diagnosis::SettingsFile which) {
  // Each call runs the whole settings check again just to get a path, so callers fetch the path
  // once, ahead of their loops, and not per warning.
  for (const diagnosis::SettingsFileCheck& file : diagnosis::checkHardwareSettings(rootDirectory()))
    if (file.file == which) return file.path;
  // Reached only when the check returned no entry for this file; the caller's warning then carries
  // an empty path.
  return {};
}

void checkRegisteredProducts(const diagnosis::HardwareSurvey& survey, Findings& findings) {
  const std::vector<RegistrationFile> files = readRegistrationFiles();
  for (const RegistrationFile& file : files) {
    if (!file.readable || file.failure) return;  // every session fails anyway; said above
  }
  const std::vector<uint32_t> registered = productsOfFoundDevices(files);
  // The two loops below use this test in opposite senses: a listed device is reported when its
  // product is not registered, an unlisted one when it is.
  const auto isRegistered = [&](uint32_t product) {
    return std::find(registered.begin(), registered.end(), product) != registered.end();
  };
  const std::string hardware = settingsFile(diagnosis::SettingsFile::kHardware);
  for (const diagnosis::SurveyedDevice& device : survey.listed) {
    if (isRegistered(device.productNumber)) continue;
    findings.warning(hardware,
                     device.label + " is of configured vendor " + vendorOf(device) + ", but no registration names its " +
                         "product number " + hexNumber(device.productNumber) + ", so no session lists it",
                     "add product " + hexNumber(device.productNumber) +
                         " to the SystemAPIDevices of a driver's registration file, or take vendor " + vendorOf(device) +
                         " out of " + vendorKey(device));
  }
  // Labels already reported, so that two unlisted entries with the same label give one warning.
  std::set<std::string> said;
  for (const diagnosis::SurveyedDevice& device : survey.unlisted) {
    // The order of the two tests matters: insert has a side effect and runs only for a registered
    // product. Swapped, an entry with an unregistered product would claim the label and silence a
    // later registered one that shares it.
    if (!isRegistered(device.productNumber) || !said.insert(device.label).second) continue;
    findings.warning(hardware,
                     device.label + " has product number " + hexNumber(device.productNumber) +
                         ", which a registration names, but vendor " + vendorOf(device) +
                         " is not configured, so no session lists it",
                     "add " + vendorOf(device) + " to " + vendorKey(device) + " in this file");
  }
}

// Rebuilds the key as it is written in the settings, so that the user can search for it: chassis
// 1, slot 3 gives "chassis1_slot3".
std::string slotKey(const diagnosis::AbsentChassisSlot& slot) {
  return "chassis" + std::to_string(slot.chassis) + "_slot" + std::to_string(slot.slot);
}

void checkChassisSlots(const diagnosis::HardwareSurvey& survey, Findings& findings) {
  const std::string chassis = settingsFile(diagnosis::SettingsFile::kChassis);
  for (const diagnosis::AbsentChassisSlot& slot : survey.absentChassisSlots) {
    findings.warning(Place(chassis, static_cast<unsigned>(slot.line)),
                     slotKey(slot) + (slot.bus ? " names bus " + std::to_string(*slot.bus) +
                                                           ", on which this machine has no PCI function"
                                                     : std::string(" names a bridge this machine does not have")) +
                         ", so no device is placed in this slot",
                     "correct the line as 'lspci -tv' shows the chassis' bridges, or remove it if the chassis is "
                     "not attached to this machine");
  }
}

void checkAliases(const diagnosis::HardwareSurvey& survey, Findings& findings) {
  const std::string aliases = settingsFile(diagnosis::SettingsFile::kAliases);
  // An alias can fail to match for two reasons that need different remedies: its device is present
  // but its vendor is not configured, or the device is not in this machine at all.
  for (const diagnosis::UnmatchedAlias& alias : survey.unmatchedAliases) {
    const Place where(aliases, static_cast<unsigned>(alias.line));
    // presentUnlisted must be tested before it is dereferenced below. The vendor key is then
    // chosen by the start of the device text, since rfind with position 0 matches only there: a
    // text beginning with "usb" leads to usb_vendors, everything else to pci_vendors.
    if (alias.presentUnlisted) {
      findings.warning(where,
                       "alias " + quoted(alias.alias) + " names " + *alias.presentUnlisted +
                           ", whose vendor hardware.ini does not configure, so the device is not listed",
                       "add its vendor (or its subsystem vendor) to " +
                           std::string(alias.device.rfind("usb", 0) == 0 ? "usb_vendors" : "pci_vendors") +
                           " in hardware.ini");
    } else {
      findings.warning(where, "alias " + quoted(alias.alias) + " names " + alias.device + ", which this machine does not have",
                       "correct the device as 'lspci -D' or 'lsusb -v' shows it, or remove the line");
    }
  }
  // Three names are involved here: the alias given to one device, the other device whose default
  // name equals it, and the new name that other device is listed under. The warning sits on the
  // alias line, because that is what caused the renaming.
  for (const diagnosis::AliasCollision& collision : survey.aliasCollisions) {
    findings.warning(Place(aliases, static_cast<unsigned>(collision.line)),
                     "alias " + quoted(collision.alias) + " of " + collision.aliased + " is the default name of " +
                         collision.renamed + ", which is therefore listed as " + quoted(collision.renamedTo),
                     "choose an alias that no device has as its name, or give that device an alias of its own");
  }
}

// A hardware device listed by the name of a description file's device:
// a name finds only one of them.
void checkNamesOfSimulatedDevices(const diagnosis::HardwareSurvey& survey, const std::vector<NamedDevice>& simulated,
                                  Findings& findings) {
  const std::string aliases = settingsFile(diagnosis::SettingsFile::kAliases);
  for (const diagnosis::SurveyedDevice& device : survey.listed) {
    // An alias takes the place of the default name, so only the name the device is really listed
    // by is compared.
    const std::string& name = device.alias.empty() ? device.name : device.alias;
    // Stops at the first description file with this name; further ones that share it are not
    // mentioned here.
    const auto same = std::find_if(simulated.begin(), simulated.end(),
                                   [&](const NamedDevice& other) { return other.name == name; });
    if (same == simulated.end()) continue;
    const auto line = survey.aliasLines.find(device.alias);
    // Points at the line that can be edited: the alias line when the name came from an alias with
    // a known line, otherwise the description file. The end test must come before line->second,
    // which is read only in the last branch.
    const Place where = device.alias.empty() || line == survey.aliasLines.end()
                            ? Place(same->file)
                            : Place(aliases, static_cast<unsigned>(line->second));
    findings.warning(where,
                     device.label + " is listed as " + quoted(name) + ", the name of the device of " + same->file +
                         ", so 'zuvarnok resource' and the VISA resource name find only one",
                     "give one of them another alias or name");
  }
}

}  // namespace

void checkHardwareDevices(const std::vector<NamedDevice>& simulated, Findings& findings) {
  // One survey serves all four checks, so they judge the same state of the machine.
  const diagnosis::HardwareSurvey survey = diagnosis::surveyHardware(rootDirectory());
  if (!survey.usable) return;  // hardware.ini is faulty: said above
  checkRegisteredProducts(survey, findings);
  checkChassisSlots(survey, findings);
  checkAliases(survey, findings);
  checkNamesOfSimulatedDevices(survey, simulated, findings);
}

}  // namespace zucli
