// SPDX-License-Identifier: MIT
// The hardware expert's settings files by its own table of them, how its
// monitor hears changes, and its survey of this machine.
#include "FileFaults.h"
#include "HardwareListening.h"
#include "HardwareSurvey.h"
#include "PciAddress.h"
#include "SettingsFiles.h"
#include "zusysapi.h"

namespace zuvarnok::diagnosis {

namespace {

// Translates the hardware expert's results from the zusys types into the facade's own, so that
// callers need no header of the service. Settings checks and surveys take a root and pass it on
// unchanged, while the listening facts need none. Each function calls its zusys namesake once and
// copies or moves the result; the helpers here convert the file kind and the device lists.
SettingsFile kindOf(std::string_view name) {
  if (name == zusys::kChassisFile) return SettingsFile::kChassis;
  if (name == zusys::kAliasesFile) return SettingsFile::kAliases;
  // Any name other than the two tested above counts as hardware.ini, so a further settings file
  // needs its own test here and its own enumerator.
  return SettingsFile::kHardware;
}

std::vector<SurveyedDevice> devicesOf(const std::vector<zusys::SurveyedDevice>& devices) {
  std::vector<SurveyedDevice> handed;
  handed.reserve(devices.size());
  for (const zusys::SurveyedDevice& device : devices) {
    // The fields are filled by position, so this order must match the declaration of
    // SurveyedDevice.
    handed.push_back({device.label, device.usb, zusys::formatHexId(device.vendor), device.productNumber, device.name,
                      device.alias});
  }
  return handed;
}

}  // namespace

std::vector<SettingsFileCheck> checkHardwareSettings(const std::string& root) {
  std::vector<SettingsFileCheck> checks;
  for (const zusys::SettingsFileCheck& file : zusys::checkHardwareSettings(root)) {
    checks.push_back({kindOf(file.name), file.path.string(), file.present,
                      file.fault ? std::optional(faultOf(*file.fault)) : std::nullopt, std::string(file.consequence)});
  }
  return checks;
}

HardwareListening hardwareListening() {
  // Not const, so that the two strings can be moved out below.
  zusys::HardwareListening listening = zusys::hardwareListening();
  return {listening.hearsEvents, std::move(listening.where), std::move(listening.why), kZuSysCheckGapMs,
          zusys::kFingerprintIntervalMs};
}

HardwareSurvey surveyHardware(const std::string& root) {
  const zusys::HardwareSurvey survey = zusys::surveyHardware(root);
  HardwareSurvey handed;
  // Without settings the survey is handed over with usable false and every list empty.
  if (!survey.settings) return handed;
  handed.usable = true;
  handed.aliasLines = survey.settings->aliases.lines;
  handed.listed = devicesOf(survey.listed);
  handed.unlisted = devicesOf(survey.unlisted);
  for (const zusys::ChassisSlot& slot : survey.absentChassisSlots) {
    // The location is a variant: get_if gives null when the slot is not placed by a bus, and bus
    // then stays nullopt.
    const auto* bus = std::get_if<zusys::BusLocation>(&slot.location);
    handed.absentChassisSlots.push_back({slot.place.chassis, slot.place.slot, slot.line,
                                         bus != nullptr ? std::optional(bus->bus) : std::nullopt});
  }
  handed.unmatchedAliases = survey.unmatchedAliases;
  handed.aliasCollisions = survey.aliasCollisions;
  return handed;
}

}  // namespace zuvarnok::diagnosis
