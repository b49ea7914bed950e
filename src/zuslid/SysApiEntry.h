// SPDX-License-Identifier: MIT
#pragma once
// The one entry point the library takes from the system configuration
// service, bound on its first call like a delay-loaded import.
// Threads: may be called at once on any threads; binding is under one lock.
#include <cstdint>

#include "zusysapi.h"

namespace zuslid {

// Throws zuerr::Exception when the module or the entry cannot be found;
// the attempt is repeated on the next call.
ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor, uint32_t versionMinor, uint32_t kind,
                                       const char16_t* experts, ImxSysFramework** out);

// The module the entry is taken from, "zusysapi". Tests point it elsewhere
// to make the binding fail.
extern const char* sysApiModuleName;

}  // namespace zuslid
