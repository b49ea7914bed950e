// The GUID of a USB device: a name-based UUID (version 5, SHA-1), so that
// the library's device number follows the device and not the port.
#pragma once

#include "HardwareInventory.h"
#include "zusysapi.h"

namespace zusys {

// Name "usb <vendor>:<product> serial <serial>" for a device with a serial
// number, else "usb <vendor>:<product> port <port>" (ids as four
// lower-case hexadecimal digits), in the namespace kUsbGuidNamespace.
ZuSysGuid usbDeviceGuid(const UsbDeviceData& device);

// {7D0A8F3C-5B61-4E2A-9C47-1E8B2D6F0A93}, chosen for this service.
inline constexpr unsigned char kUsbGuidNamespace[16] = {0x7D, 0x0A, 0x8F, 0x3C, 0x5B, 0x61,
                                                        0x4E, 0x2A, 0x9C, 0x47, 0x1E, 0x8B,
                                                        0x2D, 0x6F, 0x0A, 0x93};

}  // namespace zusys
