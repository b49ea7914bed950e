#include "zuslid/SysApiEntry.h"

#include <mutex>

#include "platform/zuapal/CheckedTStatus.h"
#include "platform/zuapal/tLibrary.h"

namespace zuslid {

const char* sysApiModuleName = "zusysapi";

namespace {

std::mutex bindingLock;
ZuSysInstantiateFramework3Fn boundEntry = nullptr;

ZuSysInstantiateFramework3Fn bind() {
  std::lock_guard guard(bindingLock);
  if (boundEntry != nullptr) return boundEntry;
  zuapal::tLibrary library;
  zuapal::CheckedTStatus status;
  library.load(sysApiModuleName, status);
  void* symbol = library.getSymbol("zusysInstantiateFramework3", status);
  boundEntry = reinterpret_cast<ZuSysInstantiateFramework3Fn>(symbol);
  return boundEntry;
}

}  // namespace

ZuSysResult zusysInstantiateFramework3(uint32_t versionMajor, uint32_t versionMinor, uint32_t kind,
                                       const char16_t* experts, ImxSysFramework** out) {
  return bind()(versionMajor, versionMinor, kind, experts, out);
}

}  // namespace zuslid
