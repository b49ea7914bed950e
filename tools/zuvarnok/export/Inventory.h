// SPDX-License-Identifier: MIT
#pragma once
// What a station has, read for the export: each driver's installed devices
// and supported products, and what the doctor finds. A failing driver is
// recorded beside the others, which are still read.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "DeviceColumns.h"

namespace zucli {

struct ExportFailure {
  std::string code;  // the status code in decimal, or "exception" for a failure without one
  std::string what;
};

struct DriverInventory {
  std::string driver;
  std::optional<std::vector<DeviceValues>> devices;  // nullopt: the installed list failed
  std::optional<ViInt32> supportedProducts;          // nullopt: the supported list failed
  std::vector<ExportFailure> failures;
  // Resource names that could not be asked: the label is empty, the
  // devices are listed all the same.
  std::vector<ExportFailure> resourceFailures;
  bool succeeded() const { return failures.empty(); }
};

struct Inventory {
  std::vector<DriverInventory> drivers;
  // Findings by severity ("note", "warning", "error"); nullopt: the doctor failed.
  std::optional<std::map<std::string, unsigned>> doctorFindings;
  std::vector<ExportFailure> otherFailures;  // not of one driver (the doctor)
};

// One name of each driver the registration files declare (the first each
// registration gives), in the library's order of the files.
std::vector<std::string> registeredDrivers();

// Reads the drivers' devices. With `sessions`, each installed session stays
// open there, so that its currency tells when the configuration changes.
Inventory takeInventory(const std::vector<std::string>& drivers, std::vector<zuvarnok::Session>* sessions);

}  // namespace zucli
