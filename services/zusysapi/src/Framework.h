// SPDX-License-Identifier: MIT
// The framework object: searches the description files and the hardware,
// lists the experts, and passes change notifications to the registered
// handlers. It is its own ImxSysChangeCheck as well.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "ComObject.h"
#include "ListingHandover.h"
#include "NotificationHub.h"
#include "ServiceWatching.h"
#include "hardware/HardwareExpert.h"

namespace zusys {

class Framework final : public ComObject<ImxSysFramework>, public ImxSysChangeCheck {
public:
  // onDemand: watched from the first checkForChanges (ServiceWatching.h).
  explicit Framework(std::filesystem::path root, bool onDemand = false);

  ZuSysResult QueryInterface(const ZuSysGuid& iid, void** out) override;
  uint32_t AddRef() override { return ComObject::AddRef(); }
  uint32_t Release() override { return ComObject::Release(); }
  ZuSysResult checkForChanges() override;
  ZuSysResult lookForChanges() override;
  ZuSysResult glanceForChanges() override;

  ZuSysResult findResources(const char16_t* scope, uint32_t mode, ImxSysFilter* filter,
                            ImxSysEnumerator** out) override;
  ZuSysResult enumerateExperts(const char16_t* filter, ImxSysEnumerator** out) override;
  ZuSysResult createFilter(ImxSysFilter** out) override;
  ZuSysResult registerNotificationHandler(const char16_t* filter,
                                          ImxSysNotificationHandler* handler,
                                          uint32_t flags) override;
  ZuSysResult getLastFailure(char16_t** path, int32_t* error) override;

private:
  ~Framework() override;

  const std::filesystem::path root_;
  const std::shared_ptr<NotificationHub> hub_;
  // Changes reported to the handlers so far; shared with the watcher's
  // callback, which may outlast the framework's destructor.
  const std::shared_ptr<std::atomic<uint64_t>> changes_;
  std::unique_ptr<ServiceWatching> watching_;
  std::unique_ptr<HardwareExpert> hardware_;  // looks at the watching's hardware monitor
  // The description files as the last enumerateExperts of each thread
  // listed them, for its findResources.
  ListingHandover handover_;
  // As the last lookForChanges of each thread listed them, for its enumerateExperts.
  ListingHandover looked_;
};

}  // namespace zusys
