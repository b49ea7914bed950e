// SPDX-License-Identifier: MIT
// The one function the library exports.
#include "Framework.h"
#include "Guarded.h"
#include "ServicePaths.h"
#include "ServiceSwitches.h"

extern "C" ZUSYSAPI_EXPORT ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor,
                                                                  uint32_t versionMinor,
                                                                  uint32_t kind,
                                                                  const char16_t* experts,
                                                                  ImxSysFramework** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  // Both version numbers must match exactly, so another minor version is refused as well. By now
  // *out is null, and it stays null on every return but the last.
  if (versionMajor != kZuSysVersionMajor || versionMinor != kZuSysVersionMinor ||
      (kind != kZuSysLocalFramework && kind != kZuSysLocalFrameworkWatchedOnDemand))
    return kZuSysInvalidArgument;
  // Every expert the service knows is always loaded, so experts only
  // documents what the caller expects.
  (void)experts;
  // The switches are read afresh on each call, before a framework is made, so a changed setting
  // takes effect at the next call without a restart of the process.
  return zusys::guarded("zusysInstantiateFramework3", [&] {
    std::filesystem::path root = zusys::installationRoot();
    const zusys::ServiceSwitches switches = zusys::loadServiceSwitchesIfReadable(root);
    // A result set here is returned as it stands, and no framework is created.
    if (switches.instantiate) return *switches.instantiate;
    *out = new zusys::Framework(std::move(root), kind == kZuSysLocalFrameworkWatchedOnDemand);
    return kZuSysOk;
  });
}
