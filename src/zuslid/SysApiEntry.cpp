// SPDX-License-Identifier: MIT
#include "zuslid/SysApiEntry.h"

#include "platform/zuapal/StatusBridge.h"
#include "zuerr/Failure.h"

namespace zuslid {

namespace {

// The platform record's failure with what it cannot carry: the file the
// loader was given and its own reason, as items a reader of the
// description sees.
[[noreturn]] void raiseBindFailure(const ServiceBinding& binding) {
  zuerr::Status bridged;
  zuapal::bridgeIntoStatus(binding.failure, bridged);
  zuerr::ContextWriter items = zuerr::translatorSection(bridged, zuerr::kTranslator);
  zuerr::addUsage(items, "kUsageTypeFilePath", binding.file);
  zuerr::addUsage(items, "Reason", binding.reason);
  throw zuerr::Exception(std::move(bridged));
}

ZuSysInstantiateFramework3Fn bind(ServiceLoader& loader) {
  const std::shared_ptr<const ServiceBinding> binding = loader.bind().binding;
  if (!binding->bound()) raiseBindFailure(*binding);
  return reinterpret_cast<ZuSysInstantiateFramework3Fn>(binding->entries.front());
}

}  // namespace

ZuSysResult zusysInstantiateFramework3(ServiceLoader& loader, uint32_t versionMajor, uint32_t versionMinor,
                                       uint32_t kind, const char16_t* experts, ImxSysFramework** out) {
  return bind(loader)(versionMajor, versionMinor, kind, experts, out);
}

}  // namespace zuslid
