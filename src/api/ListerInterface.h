// SPDX-License-Identifier: MIT
#pragma once
// The lister's one way inside the library: what its doctor, drivers and
// explain commands need beyond the public header, in one table that the
// library exports by one name. Not installed, and with no promise of
// compatibility: the lister is built together with the library. Stateless
// path rules come from the root-and-path library (zupath) instead.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuvarnok::inside {

struct RegisteredProduct {
  uint32_t productNumber = 0;
  std::string model;
  std::string category;  // "Samplex", "TraditionalDAQ" or "SystemAPI"
};

// One registration block: the names a caller may ask for and what they share.
struct RegisteredDriver {
  std::vector<std::string> namesToMatch;
  std::string specificDriver, iviClass;
  std::optional<std::string> driverName;  // names the version file
  std::vector<RegisteredProduct> products;
};

// A registration text as the library's parser reads it: its blocks, or the
// failure's code and error context (JSON) when it does not parse.
struct ParsedRegistration {
  int32_t failureCode = 0;
  std::string failureContext;
  std::vector<RegisteredDriver> drivers;
};

enum class Service { kSystemConfiguration, kConfigurationQuery };

// How the library binds a service (zuslid::ServiceLoader), as its next
// open would find it.
struct ServiceState {
  // The file the loader was given; a bare name when none is beside the
  // library, so that the loader's own rules looked for it.
  std::string file;
  bool loaded = false;
  std::string loaderReason;  // when not loaded
  std::vector<std::string> missingEntryPoints;  // when loaded
};

// The device numbering of the device cache's place as its block file holds
// it, read without making, locking or changing anything.
struct DeviceNumbering {
  std::string file;
  bool held = false;  // a process holds it; one that none holds starts afresh with the next session
  uint32_t identities = 0;  // numbers given to devices
  uint32_t capacity = 0;    // identities it can hold
};

struct ListerInterface {
  ParsedRegistration (*parseRegistration)(const std::string& text);
  // The device cache's place as the first session would find it, making
  // nothing (zuslid::inspectSharedMemPlace).
  std::optional<zuslid::SharedMemPlace> (*inspectDeviceCachePlace)(zuslid::PlaceProblem& problem);
  // The static description of a status as the library raises it, from
  // the root's explanation files; none when the translation failed.
  std::optional<std::string> (*describeStatus)(int32_t code, unsigned language);
  // Binds the service as the library does, once for the process.
  ServiceState (*bindService)(Service service);
  // The numbering in the place's directory; none without a block file
  // that can be read whole.
  std::optional<DeviceNumbering> (*inspectDeviceNumbering)(const std::string& placeDirectory);
};

}  // namespace zuvarnok::inside

extern "C" __attribute__((visibility("default"))) const zuvarnok::inside::ListerInterface*
zuVarnokInternal_ListerInterface();
