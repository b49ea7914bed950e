// SPDX-License-Identifier: MIT
#pragma once
// The one entry point the library takes from the system configuration
// service, bound on its first call like a delay-loaded import.
// Threads: may be called at once on any threads; binding is under the
// loader's lock.
#include <cstdint>

#include "zuslid/ServiceLoader.h"
#include "zusysapi.h"

namespace zuslid {

// Throws zuerr::Exception when the module or the entry cannot be found. A
// module that cannot be loaded is looked for again on the next call; a
// loaded one without the entry fails the same way again.
ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor, uint32_t versionMinor, uint32_t kind,
                                       const char16_t* experts, ImxSysFramework** out);

// The process's loader of the service, over sysApiModuleName as it is at
// the first use.
ServiceLoader& sysApiLoader();

// The module the entry is taken from, "zusysapi". Tests point it elsewhere
// to make the binding fail.
extern const char* sysApiModuleName;

}  // namespace zuslid
