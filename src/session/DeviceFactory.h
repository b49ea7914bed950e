// SPDX-License-Identifier: MIT
#pragma once
// A source of device records for a session.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace atat {
class AttributeRegistry;
}
namespace zuslid {
class MirProductRegistration;
}

namespace zuvarnok {

class DeviceNumbers;
class DeviceRecord;
class DriverVersions;
using DeviceList = std::vector<std::unique_ptr<DeviceRecord>>;

// What every factory is given: the session's driver name, device list,
// registry, registration store, the driver versions read in its open and
// the device numbers it gives at its end.
struct FactoryContext {
  std::string driverName;
  DeviceList& devices;
  atat::AttributeRegistry& registry;
  const zuslid::MirProductRegistration* registrations;
  DriverVersions& driverVersions;
  DeviceNumbers& numbers;
};

class DeviceFactory {
 public:
  explicit DeviceFactory(const FactoryContext& context) : context_(context) {}
  DeviceFactory(const DeviceFactory&) = delete;
  DeviceFactory& operator=(const DeviceFactory&) = delete;
  virtual ~DeviceFactory() = default;

  // Appends a record per device found; `counter` gives each its index.
  virtual void fill(uint32_t& counter) = 0;
  // True when the devices it would list now are the ones it listed.
  virtual bool isConfigurationCurrent() = 0;

 protected:
  // Makes the next record: channel text from the counter, registered with
  // the registry, appended to the list.
  DeviceRecord& appendRecord(uint32_t& counter);

  FactoryContext context_;
};

}  // namespace zuvarnok
