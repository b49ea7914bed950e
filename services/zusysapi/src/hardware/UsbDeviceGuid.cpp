/*
 * Hashes a text made of a USB device's ids and its serial number, or its port when the serial is
 * empty, into a GUID, so the same text gives the same GUID in every process.
 */
#include "UsbDeviceGuid.h"

#include <algorithm>
#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/uuid.hpp>
#include <string>

#include "PciAddress.h"
#include "ValueParsing.h"

namespace zusys {

ZuSysGuid usbDeviceGuid(const UsbDeviceData& device) {
  boost::uuids::uuid space{};
  std::copy(std::begin(kUsbGuidNamespace), std::end(kUsbGuidNamespace), space.begin());
  std::string name = "usb " + formatHexId(device.vendor) + ":" + formatHexId(device.product);
  name += device.serial.empty() ? " port " + device.port : " serial " + device.serial;
  const boost::uuids::uuid id = boost::uuids::name_generator_sha1(space)(name);
  return guidFromBytes(id.begin());
}

}  // namespace zusys
