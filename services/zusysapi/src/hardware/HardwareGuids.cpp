// SPDX-License-Identifier: MIT
#include "HardwareGuids.h"

#include <algorithm>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid.hpp>
#include <string>

#include "PciAddress.h"
#include "ValueParsing.h"

namespace zusys {

namespace {

// Derives a device's GUID by hashing a name, so the same name gives the same GUID with nothing
// stored. usbDeviceGuid and pciFunctionGuid only build that name; changing its text changes the
// devices' GUIDs.
ZuSysGuid nameBasedGuid(const std::string& name) {
  boost::uuids::uuid space{};
  std::copy(std::begin(kHardwareGuidNamespace), std::end(kHardwareGuidNamespace), space.begin());
  const boost::uuids::uuid id = boost::uuids::name_generator_sha1(space)(name);
  return guidFromBytes(id.begin());
}

}  // namespace

ZuSysGuid usbDeviceGuid(const UsbDeviceData& device, bool serialSeenBefore) {
  std::string name = "usb " + formatHexId(device.vendor) + ":" + formatHexId(device.product);
  if (!device.serial.empty()) name += " serial " + device.serial;
  // A second device with serial 0001, at port 1-2, gives "usb 1c2d:7357 serial 0001 port 1-2".
  if (device.serial.empty() || serialSeenBefore) name += " port " + device.port;
  return nameBasedGuid(name);
}

ZuSysGuid pciFunctionGuid(const PciAddress& address) { return nameBasedGuid("pci " + formatPciAddress(address)); }

}  // namespace zusys
