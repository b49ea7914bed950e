#include "session/RegistrationTexts.h"

#include "platform/BasicString.h"
#include "session/DeviceRecord.h"
#include "session/DriverVersionFile.h"
#include "zuerr/CheckedStatus.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

namespace {

std::string driverVersionText(const zuslid::MirProductRegistration& store,
                              const zuslid::RegistrationRecord& record) {
  if (record.driverName == zuslid::kNoName) return kNotAvailableText;
  const std::string driverName = store.getName(record.driverName, zuerr::CheckedStatus());
  zuhtl::BasicString version;
  zuerr::Status own;
  readDriverVersion(driverName.c_str(), version, own);
  return own.isError() ? std::string(kNotAvailableText) : std::string(version.view());
}

}  // namespace

void setRegistrationTexts(DeviceRecord& device, const zuslid::MirProductRegistration& store,
                          const zuslid::RegistrationRecord& record) {
  device.setText(attr::kDriverVersion, driverVersionText(store, record));
  device.setText(attr::kIviClass, store.getName(record.iviClass, zuerr::CheckedStatus()));
  device.setText(attr::kSpecificDriver, store.getName(record.specificDriver, zuerr::CheckedStatus()));
}

}  // namespace zuvarnok
