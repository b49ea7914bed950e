// SPDX-License-Identifier: MIT
#pragma once
// What the library takes from each service library: its module name and
// its entry points, in the order they are looked up. The one list of them.
#include <cstddef>
#include <span>

namespace zuslid {

struct ServiceTable {
  const char* moduleName;                 // a bare name maps to lib<name>.so (platform/zudynlib)
  std::span<const char* const> required;  // without any of them the service is not bound
  std::span<const char* const> optional;  // null when the library lacks them
  // A library that cannot be loaded is looked for again at the next bind
  // (one installed later is found); otherwise the first outcome stays.
  bool lookAgainWhenUnloadable;
};

// "zusysapi": its one entry, zusysInstantiateFramework3.
extern const ServiceTable kSystemConfigurationService;
// "zuicfq32": its nine entry points, then the optional CfqGetLastFailure.
extern const ServiceTable kConfigurationQueryService;

// Positions in the query library's bound entries.
enum CfqEntry : size_t {
  kCfqGetCurrentConfiguration,
  kCfqIsCurrentConfigCurrent,
  kCfqDestroy,
  kCfqGetDevice,
  kCfqGetObject,
  kCfqGetU32Attrib,
  kCfqGetCStringAttrib,
  kCfqGetDeviceNumber,
  kCfqGetDevices,
  kCfqGetLastFailure,
};

}  // namespace zuslid
