// SPDX-License-Identifier: MIT
#include "zuslid/ServiceTables.h"

#include <iterator>

namespace zuslid {

namespace {

constexpr const char* kSystemConfigurationEntries[] = {"zusysInstantiateFramework3"};

constexpr const char* kConfigurationQueryEntries[] = {
    "CfqGetCurrentConfiguration", "CfqIsCurrentConfigCurrent", "CfqDestroy",
    "CfqGetDevice",               "CfqGetObject",              "CfqGetU32Attrib",
    "CfqGetCStringAttrib",        "CfqGetDeviceNumber",        "CfqGetDevices"};
constexpr const char* kConfigurationQueryOptional[] = {"CfqGetLastFailure"};

static_assert(std::size(kConfigurationQueryEntries) == kCfqGetLastFailure);

}  // namespace

// Constant-initialised: the runtime, which binds through them, may be
// built while the library's static objects are made.
// A service installed while the process runs is found by the next open.
constinit const ServiceTable kSystemConfigurationService{"zusysapi", kSystemConfigurationEntries, {}, true};
// Optional, and tried once per process.
constinit const ServiceTable kConfigurationQueryService{"zuicfq32", kConfigurationQueryEntries,
                                                        kConfigurationQueryOptional, false};

}  // namespace zuslid
