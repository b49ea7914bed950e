// SPDX-License-Identifier: MIT
#pragma once
// The session an open creates: one driver's device list of one kind, with
// its attributes, and whether the configuration is still current.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "atat/Attribute.h"
#include "atat/AttributeRegistry.h"
#include "atat/Session.h"
#include "session/DeviceFactory.h"
#include "session/DeviceNumbers.h"
#include "session/DeviceRecord.h"
#include "session/DriverVersions.h"
#include "session/TextOutput.h"
#include "zuicfq32.h"

namespace zuslid {
class MirProductRegistration;
}

namespace zuvarnok {

class SysAPIFactory;
class TDAQFactory;
class SupportedDevicesFactory;

enum class SessionKind : uint32_t { kInstalledDevices = 0, kSupportedDevices = 1 };

class VarnokSession : public atat::Session {
 public:
  VarnokSession(const std::string& driverName, SessionKind kind);
  ~VarnokSession() override;

  std::string name() const override { return name_; }
  virtual void close() {}
  // A getter reads an attribute a record holds as the type asked for in
  // place, inline (see heldBy); anything else goes through the registry.
  // The getters' common failures (an index out of range, an attribute the
  // device lacks or holds as another type, the driver version not set) are
  // recorded in `failure`, as they would be raised, without an exception.
  void getDeviceAttributeViInt32(int32_t index, int32_t identifier, int32_t* value, zuerr::Status& failure) {
    const size_t slot = DeviceRecord::heldSlot(static_cast<uint32_t>(identifier), false);
    if (const DeviceRecord* record = heldBy(index, slot)) {
      *value = static_cast<int32_t>(record->AttributeBlock::unsignedValue(slot));
      return;
    }
    readViInt32(index, identifier, value, failure);
  }
  // 0 when the text fit, else the size needed. The driver version goes
  // through the registry: its "N/A" is a failure.
  int32_t getDeviceAttributeViString(int32_t index, int32_t identifier, int32_t bufferSize, char* buffer,
                                     zuerr::Status& failure) {
    const size_t slot = DeviceRecord::heldSlot(static_cast<uint32_t>(identifier), true);
    const DeviceRecord* record = heldBy(index, slot);
    if (record != nullptr && static_cast<uint32_t>(identifier) != attr::kDriverVersion) {
      return copyTextOut(record->AttributeBlock::textValue(slot), bufferSize, buffer);
    }
    return readViString(index, identifier, bufferSize, buffer, failure);
  }
  virtual uint32_t readUnsigned(uint32_t identifier, const char* channel);
  virtual std::string readText(uint32_t identifier, const char* channel);

  bool isConfigurationCurrent();
  // What an installed session's isConfigurationCurrent compares, apart
  // from the session: whether the devices it listed are still those an
  // open would list can be asked of it once the session is gone.
  struct ConfigurationView {
    std::optional<CfqHandle> queryLibrary;
    int64_t serviceStamp = 0;
  };
  ConfigurationView configurationView() const;
  static bool isCurrent(const ConfigurationView& view);
  // The same for a view the library keeps for itself, which does not make
  // the service start watching (SysAPIFrameworkMgr::isKeptViewCurrent).
  static bool isKeptViewCurrent(const ConfigurationView& view);
  // An installed session whose driver every registration block names: it
  // lists the devices an installed session over every driver ("") lists,
  // in the same order (a device registered twice for the driver twice).
  bool listsEveryDriver() const;
  const zuslid::MirProductRegistration& registrations() const { return *registrations_; }
  // Attribute 19, read from the session's own attribute.
  uint32_t deviceCount() { return deviceCount_.read(); }
  // The records in index order.
  const DeviceList& devices() const { return devices_; }

 private:
  void recordIndexOutOfRange(int line, zuerr::Status& failure);
  // Each record is registered under its index's text and the session
  // removes no attribute, so for a slot the record holds the registry
  // would find just that slot: the record of device `index` then, else null.
  const DeviceRecord* heldBy(int32_t index, size_t slot) {
    if (index < 0 || slot == DeviceRecord::kSlots || index >= static_cast<int32_t>(deviceCount()) ||
        static_cast<size_t>(index) >= devices_.size()) {
      return nullptr;
    }
    return devices_[static_cast<size_t>(index)].get();
  }
  void readViInt32(int32_t index, int32_t identifier, int32_t* value, zuerr::Status& failure);
  int32_t readViString(int32_t index, int32_t identifier, int32_t bufferSize, char* buffer, zuerr::Status& failure);

  std::string name_;
  atat::AttributeRegistry registry_;
  atat::UnsignedAttribute deviceCount_;
  atat::UnsignedAttribute sessionKind_;
  SessionKind kind_;
  DeviceList devices_;
  DriverVersions driverVersions_;
  DeviceNumbers numbers_;  // filled and emptied in the open
  std::shared_ptr<zuslid::MirProductRegistration> registrations_;
  std::unique_ptr<SysAPIFactory> sysApiFactory_;
  std::unique_ptr<TDAQFactory> tdaqFactory_;
  std::unique_ptr<SupportedDevicesFactory> supportedFactory_;
};

}  // namespace zuvarnok
