// SPDX-License-Identifier: MIT
#pragma once
// The texts a device record takes from its driver registration record:
// driver version (6), IVI class (3) and specific driver (4).
namespace zuslid {
class MirProductRegistration;
struct RegistrationRecord;
}  // namespace zuslid

namespace zuvarnok {

class DeviceRecord;
class DriverVersions;

// A driver version that cannot be read is "N/A", never a failure; versions
// holds the texts already read in this open.
void setRegistrationTexts(DeviceRecord& device, const zuslid::MirProductRegistration& store,
                          const zuslid::RegistrationRecord& record, DriverVersions& versions);

}  // namespace zuvarnok
