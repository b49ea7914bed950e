// SPDX-License-Identifier: MIT
#include "export/Inventory.h"

#include <algorithm>
#include <exception>

#include "diagnosis/Doctor.h"
#include "diagnosis/RegistrationFiles.h"

namespace zucli {

namespace {

// Collects what the exporter reports about a station: each driver's installed devices and
// supported products, plus counts of the doctor's findings. takeInventory goes through the drivers
// in the order given, and readDriver makes two separate reads for each, so one can fail while the
// other still gives its value. A std::exception becomes an ExportFailure in the list it belongs
// to, and the work goes on with the next read. The library's errors keep their numeric code as
// text; other exceptions get "exception".
ExportFailure failureOf(const std::exception& error) {
  if (const auto* failure = dynamic_cast<const zuvarnok::Error*>(&error)) {
    return {std::to_string(failure->code()), failure->what()};
  }
  return {"exception", error.what()};
}

DriverInventory readDriver(const std::string& driver, std::vector<zuvarnok::Session>* sessions) {
  DriverInventory inventory;
  inventory.driver = driver;
  try {
    zuvarnok::Session session = zuvarnok::Session::installed(driver);
    std::vector<DeviceValues> devices;
    for (const zuvarnok::Device& device : session.devices()) {
      devices.push_back(readDevice(device, false));
      // The library finds a resource name through a session over every
      // driver, so another driver's failure fails it too.
      try {
        devices.back().resource = device.resourceName();
      } catch (const zuvarnok::Error& error) {
        if (error.code() != ZUVARNOK_ERROR_DEVICE_NOT_FOUND) inventory.resourceFailures.push_back(failureOf(error));
      }
    }
    // Set only after the loop has ended: an exception midway leaves nullopt, never a shortened
    // list that would pass for the whole.
    inventory.devices = std::move(devices);
    if (sessions != nullptr) {
      // The caller's vector takes over the open session; without one it is closed here.
      sessions->push_back(std::move(session));
    } else {
      session.close();
    }
  } catch (const std::exception& error) {
    inventory.failures.push_back(failureOf(error));
  }
  try {
    zuvarnok::Session session = zuvarnok::Session::supported(driver);
    inventory.supportedProducts = session.size();
    session.close();
  } catch (const std::exception& error) {
    inventory.failures.push_back(failureOf(error));
  }
  return inventory;
}

}  // namespace

std::vector<std::string> registeredDrivers() {
  std::vector<std::string> names;
  for (const RegistrationFile& file : readRegistrationFiles()) {
    for (const RegisteredDriver& driver : file.drivers) {
      // A driver without a name cannot be asked for, so it is left out.
      if (driver.namesToMatch.empty()) continue;
      const std::string& name = driver.namesToMatch.front();
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
  return names;
}

Inventory takeInventory(const std::vector<std::string>& drivers, std::vector<zuvarnok::Session>* sessions) {
  Inventory inventory;
  for (const std::string& driver : drivers) inventory.drivers.push_back(readDriver(driver, sessions));
  try {
    // The zeros are put in first so that a severity without findings is still reported, as 0.
    std::map<std::string, unsigned> counts{{"error", 0}, {"warning", 0}, {"note", 0}};
    for (const Finding& finding : diagnose("")) {
      if (finding.level != Level::kOk) ++counts[levelName(finding.level)];
    }
    inventory.doctorFindings = std::move(counts);
  } catch (const std::exception& error) {
    inventory.otherFailures.push_back(failureOf(error));
  }
  return inventory;
}

}  // namespace zucli
