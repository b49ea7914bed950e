// SPDX-License-Identifier: MIT
// The process-wide state behind the entry points: the configurations read
// so far and the handles that name them, their devices and objects.
// Threads: every entry point may run at once on any threads (one mutex).
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "Configuration.h"
#include "FileImage.h"
#include "platform/UnreadablePlace.h"
#include "zuicfq32.h"

namespace zuicfq {

class ConfigurationStore {
 public:
  static ConfigurationStore& instance();

  int32_t getCurrentConfiguration(CfqHandle* configuration);
  bool isCurrent();
  int32_t destroy(CfqHandle configuration);
  int32_t getDevice(CfqHandle configuration, uint32_t deviceNumber, CfqHandle* device);
  int32_t getObject(CfqHandle device, uint32_t objectClass, uint32_t objectType, uint32_t index,
                    uint32_t reserved1, uint32_t reserved2, CfqHandle* object);
  int32_t getU32Attrib(CfqHandle handle, uint32_t attribute, uint32_t* value);
  int32_t getCStringAttrib(CfqHandle device, uint32_t attribute, char* buffer, uint32_t* length);
  int32_t getDeviceNumber(CfqHandle device, uint32_t* deviceNumber);
  int32_t getDevices(CfqHandle configuration, CfqHandle* devices, uint32_t* count);
  // The place the last read could not list or read; a null buffer asks
  // only its length.
  int32_t getLastFailure(char* buffer, uint32_t* length, int32_t* error);

 private:
  // Handles of one snapshot: base names the configuration, base + 1 + 2i
  // device i and base + 2 + 2i that device's object.
  struct Snapshot {
    CfqHandle base = 0;
    FileIdentity identity;
    Configuration config;
  };
  enum class Kind { Configuration, Device, Object };
  struct Target {
    Snapshot* snapshot = nullptr;
    Kind kind = Kind::Configuration;
    size_t device = 0;  // for Device and Object
  };

  std::optional<Target> resolve(CfqHandle handle) const;
  // Says why on standard error, keeps it for getLastFailure, and gives
  // kCfqErrPlaceUnreadable.
  int32_t unreadable(const zufile::UnreadablePlace& place);
  // Resolves handle to one of kinds, then applies the entry's [fail] switch.
  int32_t enter(CfqHandle handle, std::initializer_list<Kind> kinds, Entry entry, Target& target) const;
  int32_t addSnapshot(const FileImage& image, Configuration config, Snapshot*& added);

  std::mutex mutex_;
  std::map<CfqHandle, std::unique_ptr<Snapshot>> snapshots_;  // by base
  Snapshot* latest_ = nullptr;  // reused while the file is unchanged
  std::optional<FileIdentity> lastRead_;
  std::optional<zufile::UnreadablePlace> lastFailure_;
  uint64_t nextHandle_ = 1;  // past the last handle once they run out
};

}  // namespace zuicfq
