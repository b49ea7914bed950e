// SPDX-License-Identifier: MIT
#include "zuslid/SysApiEntry.h"

#include <mutex>

#include "platform/zuapal/StatusBridge.h"
#include "platform/zuapal/tLibrary.h"
#include "zuerr/Failure.h"

namespace zuslid {

const char* sysApiModuleName = "zusysapi";

namespace {

constexpr const char* kEntryName = "zusysInstantiateFramework3";

std::mutex bindingLock;
ZuSysInstantiateFramework3Fn boundEntry = nullptr;

// The platform record's failure with what it cannot carry: the file the
// loader was given and its own reason, as items a reader of the
// description sees.
[[noreturn]] void raiseBindFailure(const zuapal::tStatus& platform, const std::string& file,
                                   const std::string& reason) {
  zuerr::Status bridged;
  zuapal::bridgeIntoStatus(platform, bridged);
  zuerr::ContextWriter items = zuerr::translatorSection(bridged, zuerr::kTranslator);
  zuerr::addUsage(items, "kUsageTypeFilePath", file);
  zuerr::addUsage(items, "Reason", reason);
  throw zuerr::Exception(std::move(bridged));
}

ZuSysInstantiateFramework3Fn bind() {
  std::lock_guard guard(bindingLock);
  if (boundEntry != nullptr) return boundEntry;
  zuapal::tLibrary library;
  zuapal::tStatus status;
  library.load(sysApiModuleName, status);
  if (status.isError()) raiseBindFailure(status, library.triedFile(), library.loaderMessage());
  void* symbol = library.getSymbol(kEntryName, status);
  if (status.isError()) {
    raiseBindFailure(status, library.triedFile(), std::string("the library has no entry point ") + kEntryName);
  }
  boundEntry = reinterpret_cast<ZuSysInstantiateFramework3Fn>(symbol);
  return boundEntry;
}

}  // namespace

ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor, uint32_t versionMinor, uint32_t kind,
                                       const char16_t* experts, ImxSysFramework** out) {
  return bind()(versionMajor, versionMinor, kind, experts, out);
}

}  // namespace zuslid
