#include "session/DeviceRecord.h"

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

DeviceRecord::DeviceRecord(std::string channel, atat::AttributeRegistry& registry)
    : channel_(std::move(channel)),
      productId_(attr::kProductId, channel_.c_str(), 0, 0),
      slot_(attr::kSlot, channel_.c_str(), 0, 0),
      reserved15_(attr::kReserved15, channel_.c_str(), 0, 0),
      chassis_(attr::kChassis, channel_.c_str(), 0, 0),
      bus_(attr::kBus, channel_.c_str(), 0, 0),
      socket_(attr::kSocket, channel_.c_str(), 0, 0),
      function_(attr::kFunction, channel_.c_str(), 0, 0),
      deviceNumber_(attr::kDeviceNumber, channel_.c_str(), 0, 0),
      serviceValue1_(attr::kServiceValue1, channel_.c_str(), 0, 0),
      serviceValue2_(attr::kServiceValue2, channel_.c_str(), 0, 0),
      guid_(attr::kDeviceGuid, channel_.c_str(), 0, ""),
      deviceName_(attr::kDeviceName, channel_.c_str(), 0, ""),
      modelName_(attr::kModelName, channel_.c_str(), 0, ""),
      serialNumber_(attr::kSerialNumber, channel_.c_str(), 0, ""),
      specificDriver_(attr::kSpecificDriver, channel_.c_str(), 0, ""),
      iviClass_(attr::kIviClass, channel_.c_str(), 0, ""),
      driverVersion_(attr::kDriverVersion, channel_.c_str(), 0, "") {
  for (atat::UnsignedAttribute* a : unsignedAttributes()) {
    registry.add(*a);
  }
  for (atat::TextAttribute* a : textAttributes()) {
    registry.add(*a);
  }
}

std::array<atat::UnsignedAttribute*, 10> DeviceRecord::unsignedAttributes() {
  return {&productId_, &slot_,         &reserved15_,   &chassis_,       &bus_,
          &socket_,    &function_,     &deviceNumber_, &serviceValue1_, &serviceValue2_};
}

std::array<atat::TextAttribute*, 7> DeviceRecord::textAttributes() {
  return {&guid_, &deviceName_, &modelName_, &serialNumber_, &specificDriver_, &iviClass_, &driverVersion_};
}

atat::UnsignedAttribute* DeviceRecord::unsignedAttribute(uint32_t identifier) {
  for (atat::UnsignedAttribute* a : unsignedAttributes()) {
    if (a->identifier() == identifier) return a;
  }
  zuerr::Failure(zuerr::codes::kSoftwareFault, "errorInternalError", {"session/DeviceRecord", __LINE__})
      .attributeKey(identifier, channel_)
      .raise();
}

atat::TextAttribute* DeviceRecord::textAttribute(uint32_t identifier) {
  for (atat::TextAttribute* a : textAttributes()) {
    if (a->identifier() == identifier) return a;
  }
  zuerr::Failure(zuerr::codes::kSoftwareFault, "errorInternalError", {"session/DeviceRecord", __LINE__})
      .attributeKey(identifier, channel_)
      .raise();
}

void DeviceRecord::setUnsigned(uint32_t identifier, uint32_t value) { unsignedAttribute(identifier)->set(value); }
void DeviceRecord::setText(uint32_t identifier, const std::string& value) { textAttribute(identifier)->set(value); }
uint32_t DeviceRecord::unsignedValue(uint32_t identifier) { return unsignedAttribute(identifier)->read(); }
std::string DeviceRecord::textValue(uint32_t identifier) { return textAttribute(identifier)->read(); }

}  // namespace zuvarnok
