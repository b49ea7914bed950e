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

// Bound through loader (the runtime's, see sysApiLoader). Throws
// zuerr::Exception when the module or the entry cannot be found. A module
// that cannot be loaded is looked for again on the next call; a loaded one
// without the entry fails the same way again.
ZuSysResult zusysInstantiateFramework3(ServiceLoader& loader, uint32_t versionMajor, uint32_t versionMinor,
                                       uint32_t kind, const char16_t* experts, ImxSysFramework** out);

// The process's loader of the service, the runtime's, over the module
// "zusysapi" unless pointed elsewhere (ServiceLoader::pointAt).
ServiceLoader& sysApiLoader();

}  // namespace zuslid
