// SPDX-License-Identifier: MIT
#include "session/SysResourceDevice.h"

#include <string>

#include "session/ChassisText.h"
#include "session/DeviceNumbers.h"
#include "session/DeviceRecord.h"
#include "session/GuidText.h"
#include "session/ModelNameOverride.h"
#include "session/ServiceObjects.h"
#include "session/SysAPIFactoryFailure.h"
#include "zuerr/CheckedStatus.h"
#include "zuslid/DeviceManagement.h"

namespace zuvarnok {

namespace {

// Copies the properties of one service resource into a device record, then registers the device's
// identity with the numbers. The read helpers divide properties into required ones, whose absence
// raises a software fault with the line of the failed step, and optional ones, which become the
// not-available number. Identifier and location are read before the identity is formed, since it
// is made from the GUID or, without one, from bus, socket and function as stored in the record. A
// failure part way leaves the record partly filled.
std::string readText(ImxSysResource& resource, uint32_t property, ZuSysResult& result) {
  ServiceText text;
  result = unlessOutOfMemory(resource.getStringProperty(property, OutArg(text)));
  return result == kZuSysOk ? narrowed(text.get()) : std::string();
}

// Any result other than kZuSysOk raises, positive ones included, but an empty text that was read
// successfully is accepted.
std::string requiredText(ImxSysResource& resource, uint32_t property, int failureLine) {
  ZuSysResult result;
  std::string text = readText(resource, property, result);
  if (result != kZuSysOk) raiseSysApiFault(failureLine);
  return text;
}

uint32_t requiredUnsigned(ImxSysResource& resource, uint32_t property, int failureLine) {
  uint32_t value = 0;
  if (resource.getUInt32Property(property, &value) != kZuSysOk) raiseSysApiFault(failureLine);
  return value;
}

// The initial 0 is not returned on failure, so a real 0 from the service stays distinct from a
// value it does not have.
uint32_t optionalUnsigned(ImxSysResource& resource, uint32_t property) {
  uint32_t value = 0;
  return unlessOutOfMemory(resource.getUInt32Property(property, &value)) == kZuSysOk ? value
                                                                                     : kNotAvailableNumber;
}

// The conversion keeps the bits: -1 is stored as 0xFFFFFFFF.
uint32_t optionalSigned(ImxSysResource& resource, uint32_t property) {
  int32_t value = 0;
  return unlessOutOfMemory(resource.getInt32Property(property, &value)) == kZuSysOk
             ? static_cast<uint32_t>(value)
             : kNotAvailableNumber;
}

// False when the device has no identifier of its own.
bool readIdentifier(DeviceRecord& device, ImxSysResource& resource, ZuSysGuid& guid) {
  guid = ZuSysGuid{};
  const ZuSysResult result = resource.getGuidProperty(kZuSysPropDeviceGuid, &guid);
  // An absent identifier is an ordinary case; any other result but success raises.
  if (result != kZuSysOk && result != kZuSysPropertyAbsent) raiseSysApiFault(271);
  // Makes the identifier null whatever the call left in it, so that the null test below sends the
  // device to its location identity.
  if (result != kZuSysOk) guid = ZuSysGuid{};
  device.setText(attr::kDeviceGuid, guidText(guid));
  return !isNullGuid(guid);
}

std::string readDeviceName(ImxSysResource& resource) {
  ZuSysResult result;
  std::string name = readText(resource, kZuSysPropAlias, result);
  // An alias that is missing, unreadable or empty gives way to the resource's name, which is then
  // required.
  if (result == kZuSysOk && !name.empty()) return name;
  return requiredText(resource, kZuSysPropName, 295);
}

uint32_t readChassis(ImxSysResource& resource) {
  ZuSysResult result;
  const std::string text = readText(resource, kZuSysPropChassis, result);
  // No chassis text is accepted as not available, whereas a text that is there but does not parse
  // to a non-zero PXI chassis raises below.
  if (result != kZuSysOk || text.empty()) return kNotAvailableNumber;
  const ChassisNumber chassis = parseChassisText(text);
  if (!chassis.hasPxi) raiseSysApiFault(402);
  if (chassis.number == 0) raiseSysApiFault(415);
  return static_cast<uint32_t>(chassis.number);
}

void readLocation(DeviceRecord& device, ImxSysResource& resource) {
  const uint32_t busType = requiredUnsigned(resource, kZuSysPropBusType, 340);
  if (busType == kZuSysBusUsb) {
    UsbResourceIds ids;
    ids.vendor = optionalUnsigned(resource, kZuSysPropUsbVendorId);
    ids.product = optionalUnsigned(resource, kZuSysPropUsbProductId);
    // Only a value of 1 sets the flag; an unreadable property yields the not-available number and
    // so counts as false.
    ids.testAndMeasurement = optionalUnsigned(resource, kZuSysPropUsbTmc) == 1;
    device.setUsbIds(ids);
  }
  // Other bus types end here with no slot, chassis or bus address written by this function.
  if (busType != 1 && busType != 8 && busType != 10) return;
  int32_t slot = 0;
  // On these buses the slot is required, unlike the socket and function numbers below.
  if (resource.getInt32Property(kZuSysPropSlot, &slot) != kZuSysOk) raiseSysApiFault(354);
  device.setUnsigned(attr::kSlot, static_cast<uint32_t>(slot));
  if (busType != kZuSysBusPxi) return;
  device.setUnsigned(attr::kChassis, readChassis(resource));
  device.setUnsigned(attr::kBus, requiredUnsigned(resource, kZuSysPropBusNumber, 428));
  device.setUnsigned(attr::kSocket, optionalUnsigned(resource, kZuSysPropSocketNumber));
  device.setUnsigned(attr::kFunction, optionalUnsigned(resource, kZuSysPropFunctionNumber));
}

}  // namespace

// The order of steps matters: readLocation has to come before numbers.add, because the location
// identity reads bus, socket and function back from the record.
void readResourceDevice(DeviceRecord& device, ImxSysResource& resource, uint32_t productNumber,
                        DeviceNumbers& numbers) {
  ZuSysGuid guid;
  const bool identified = readIdentifier(device, resource, guid);
  device.setText(attr::kDeviceName, readDeviceName(resource));
  // The service's model text is read before the override is consulted, so a resource without one
  // raises even if its product number has an override.
  device.setText(attr::kModelName,
                 modelNameOverride(productNumber, requiredText(resource, kZuSysPropModel, 310)));
  device.setText(attr::kSerialNumber, requiredText(resource, kZuSysPropSerialNumber, 323));
  readLocation(device, resource);
  // Devices off the PXI bus pass 0, 0, 0 and so share one number.
  numbers.add(device, identified ? zuslid::DeviceManagement::guidIdentity(guid)
                                 : zuslid::DeviceManagement::locationIdentity(
                                       device.unsignedAttribute(attr::kBus), device.unsignedAttribute(attr::kSocket),
                                       device.unsignedAttribute(attr::kFunction)));
  device.setUnsigned(attr::kServiceValue1, optionalSigned(resource, kZuSysPropExtraValue1));
  device.setUnsigned(attr::kServiceValue2, optionalSigned(resource, kZuSysPropExtraValue2));
}

}  // namespace zuvarnok
