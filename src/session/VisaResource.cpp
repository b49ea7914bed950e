// SPDX-License-Identifier: MIT
#include "session/VisaResource.h"

#include <cstdio>

namespace zuvarnok {

// Builds a VISA resource name from a device's location or from its USB identity. visaResourceName
// picks the form: a record with USB ids goes to the USB builder, any other to the PXI one. The PXI
// builder always gives a name, while the USB one may return an empty name with the reason in
// whyNone.
VisaResourceName pxiResourceName(uint32_t bus, uint32_t device, uint32_t function) {
  // Numbers that are not available print as -1, as the signed attributes read.
  char name[64];
  // Bus 3, device 15 gives "PXI3::15::INSTR" for function 0 and "PXI3::15::2::INSTR" for function
  // 2.
  if (function == 0 || function == kNotAvailableNumber) {
    std::snprintf(name, sizeof name, "PXI%d::%d::INSTR", static_cast<int>(bus), static_cast<int>(device));
  } else {
    std::snprintf(name, sizeof name, "PXI%d::%d::%d::INSTR", static_cast<int>(bus), static_cast<int>(device),
                  static_cast<int>(function));
  }
  return {name, {}};
}

VisaResourceName usbResourceName(const UsbResourceIds& ids, const std::string& serialNumber) {
  // Ids are 16 bits wide; kUnknown, 0xFFFFFFFF, lies above that range, so this also catches an id
  // that was never filled in.
  if (ids.vendor > 0xFFFF || ids.product > 0xFFFF) {
    return {{}, "The device is on the USB bus, but the system configuration service gives no USB vendor "
                "and product id for it, which a VISA USB resource name is made of."};
  }
  if (serialNumber.empty() || serialNumber == kNotAvailableText) {
    return {{}, "The USB device reports no serial number, and a VISA USB resource name needs one to tell "
                "the device from others of its model: it cannot be opened by a resource name."};
  }
  char ids16[32];
  std::snprintf(ids16, sizeof ids16, "USB0::0x%04X::0x%04X::", static_cast<unsigned>(ids.vendor),
                static_cast<unsigned>(ids.product));
  return {ids16 + serialNumber + (ids.testAndMeasurement ? "::INSTR" : "::RAW"), {}};
}

VisaResourceName visaResourceName(const DeviceRecord& device) {
  if (const UsbResourceIds* usb = device.usbIds()) {
    return usbResourceName(*usb, device.textAttribute(attr::kSerialNumber));
  }
  return pxiResourceName(device.unsignedAttribute(attr::kBus), device.unsignedAttribute(attr::kSocket),
                         device.unsignedAttribute(attr::kFunction));
}

}  // namespace zuvarnok
