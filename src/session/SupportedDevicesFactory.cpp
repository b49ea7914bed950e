// SPDX-License-Identifier: MIT
#include "session/SupportedDevicesFactory.h"

#include <vector>

#include "session/DeviceRecord.h"
#include "zuerr/CheckedStatus.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

// Builds the device list from registration data alone, without asking whether a device is
// installed. The session's driver name is resolved once into a match, which is then tried against
// each product number in the store; each registration found becomes a record of its own, so a
// product with two matching registrations appears twice. Without a registration store the list
// stays empty.
void SupportedDevicesFactory::fill(uint32_t& counter) {
  if (context_.registrations == nullptr) return;
  const zuslid::MirProductRegistration& store = *context_.registrations;
  const zuslid::Registrations* registrations = store.getRegistrations(zuerr::CheckedStatus());
  const zuslid::MirProductRegistration::DriverMatch driver = store.matchFor(context_.driverName.c_str());
  std::vector<zuslid::RegistrationRecord> records;
  for (const auto& entry : *registrations) {
    const uint32_t productNumber = entry.first;
    if (!store.findRegistrations(entry, driver, zuslid::kAnyCategory, records)) continue;
    for (const zuslid::RegistrationRecord& record : records) {
      DeviceRecord& device = appendRecord(counter);
      device.setUnsigned(attr::kProductId, productNumber);
      device.setText(attr::kIviClass, store.getName(record.iviClass, zuerr::CheckedStatus()));
      device.setText(attr::kSpecificDriver, store.getName(record.specificDriver, zuerr::CheckedStatus()));
      device.setText(attr::kModelName, store.getName(record.productName, zuerr::CheckedStatus()));
      device.setText(attr::kDeviceName, kNotAvailableText);
      device.setText(attr::kSerialNumber, kNotAvailableText);
      // These values belong to an installed device, so each is set to the not-available number,
      // just as the device name and serial number above get the not-available text.
      for (const uint32_t identifier : {attr::kBus, attr::kSocket, attr::kFunction, attr::kSlot, attr::kChassis,
                                        attr::kDeviceNumber, attr::kServiceValue1, attr::kServiceValue2}) {
        device.setUnsigned(identifier, kNotAvailableNumber);
      }
    }
  }
}

}  // namespace zuvarnok
