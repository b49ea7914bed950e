// SPDX-License-Identifier: MIT
// The GUIDs of hardware devices: name-based UUIDs (version 5, SHA-1) in a
// namespace of this service, so that the library's device number follows a
// device, and no two devices present at once share one.
#pragma once

#include "HardwareInventory.h"
#include "zusysapi.h"

namespace zusys {

// Name "usb <vendor>:<product> serial <serial>" for a device with a serial
// number, so it keeps its number from port to port; "usb <vendor>:<product>
// port <port>" for one without. A later device with the vendor, product and
// serial number of one listed before it (cheap devices often all report
// "0001") gets "usb <vendor>:<product> serial <serial> port <port>". Ids as
// four lower-case hexadecimal digits, the serial number as its bytes.
ZuSysGuid usbDeviceGuid(const UsbDeviceData& device, bool serialSeenBefore);

// Name "pci <address>" ("pci 0000:03:00.0"): a PCI function is known by its
// address as before, but by a GUID, so it never shares an identity with a
// description file's device numbered by its location.
ZuSysGuid pciFunctionGuid(const PciAddress& address);

// {7D0A8F3C-5B61-4E2A-9C47-1E8B2D6F0A93}, chosen for this service.
inline constexpr unsigned char kHardwareGuidNamespace[16] = {0x7D, 0x0A, 0x8F, 0x3C, 0x5B, 0x61,
                                                             0x4E, 0x2A, 0x9C, 0x47, 0x1E, 0x8B,
                                                             0x2D, 0x6F, 0x0A, 0x93};

}  // namespace zusys
