// SPDX-License-Identifier: MIT
#include "session/RegistrationTexts.h"

#include "session/DeviceRecord.h"
#include "session/DriverVersions.h"
#include "zuerr/CheckedStatus.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

// Fills three texts of one device from its registration record. The version comes through the
// versions object, which must be shared by the devices of an open to save repeated reads; the
// other two are looked up in the store.
void setRegistrationTexts(DeviceRecord& device, const zuslid::MirProductRegistration& store,
                          const zuslid::RegistrationRecord& record, DriverVersions& versions) {
  device.setText(attr::kDriverVersion, versions.of(store, record));
  device.setText(attr::kIviClass, store.getName(record.iviClass, zuerr::CheckedStatus()));
  device.setText(attr::kSpecificDriver, store.getName(record.specificDriver, zuerr::CheckedStatus()));
}

}  // namespace zuvarnok
