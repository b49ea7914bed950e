// SPDX-License-Identifier: MIT
#pragma once
// The VISA resource name of a listed device: the PXI form from its PCI
// location (bus, device and, for a function other than 0, the function),
// or the USB form from the ids and serial number the device reports.
#include <cstdint>
#include <string>

#include "session/DeviceRecord.h"
#include "session/UsbResourceIds.h"

namespace zuvarnok {

struct VisaResourceName {
  std::string name;      // empty when the device has none
  std::string whyNone;  // when it has none: why, for the failure's description
};

VisaResourceName pxiResourceName(uint32_t bus, uint32_t device, uint32_t function);
VisaResourceName usbResourceName(const UsbResourceIds& ids, const std::string& serialNumber);

// By the record's bus: USB when it holds USB ids, PXI otherwise.
VisaResourceName visaResourceName(const DeviceRecord& device);

}  // namespace zuvarnok
