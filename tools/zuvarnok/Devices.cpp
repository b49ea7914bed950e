/*
 * Reads an open session into a plain list of Device records. Two tables pair library attributes
 * with Device members, one for texts and one for integers, and readDevices walks both for each
 * device index. The driver version is read apart from them because it may be unset.
 */
#include "Devices.h"

#include <array>

namespace zucli {

namespace {

struct TextField {
  ViInt32 attribute;
  std::string Device::*member;
};

struct NumberField {
  ViInt32 attribute;
  ViInt32 Device::*member;
};

// In both tables the stated size has to match the rows: a larger one would add entries with a null
// member pointer, which readDevices would then dereference.
constexpr std::array<TextField, 6> kTextFields{{
    {ZUVARNOK_ATTR_DEVICE_NAME, &Device::name},
    {ZUVARNOK_ATTR_MODEL_NAME, &Device::model},
    {ZUVARNOK_ATTR_SERIAL_NUMBER, &Device::serialNumber},
    {ZUVARNOK_ATTR_IVI_CLASS, &Device::iviClass},
    {ZUVARNOK_ATTR_SPECIFIC_DRIVER, &Device::specificDriver},
    {ZUVARNOK_ATTR_DEVICE_GUID, &Device::guid},
}};

constexpr std::array<NumberField, 9> kNumberFields{{
    {ZUVARNOK_ATTR_SLOT, &Device::slot},
    {ZUVARNOK_ATTR_CHASSIS, &Device::chassis},
    {ZUVARNOK_ATTR_BUS, &Device::bus},
    {ZUVARNOK_ATTR_SOCKET, &Device::socket},
    {ZUVARNOK_ATTR_PRODUCT_ID, &Device::productId},
    {ZUVARNOK_ATTR_DEVICE_NUMBER, &Device::deviceNumber},
    {ZUVARNOK_ATTR_FUNCTION, &Device::function},
    {ZUVARNOK_ATTR_SERVICE_VALUE_1, &Device::serviceValue1},
    {ZUVARNOK_ATTR_SERVICE_VALUE_2, &Device::serviceValue2},
}};

}  // namespace

std::vector<Device> readDevices(const Session& session) {
  std::vector<Device> devices;
  // A read that throws ends the whole listing, so the caller gets no partial list.
  for (ViInt32 index = 0; index < session.count(); ++index) {
    Device& device = devices.emplace_back();
    device.index = index;
    for (const TextField& field : kTextFields) {
      device.*field.member = session.readText(index, field.attribute);
    }
    device.driverVersion = session.readDriverVersion(index);
    for (const NumberField& field : kNumberFields) {
      device.*field.member = session.readInt(index, field.attribute);
    }
  }
  return devices;
}

}  // namespace zucli
