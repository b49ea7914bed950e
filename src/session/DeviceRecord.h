#pragma once
// One listed device: seventeen typed attributes under its index text.
#include <array>
#include <cstdint>
#include <string>

#include "atat/Attribute.h"
#include "atat/AttributeRegistry.h"

namespace zuvarnok {

// Attribute identifiers of a device record.
namespace attr {
inline constexpr uint32_t kDeviceName = 0;
inline constexpr uint32_t kModelName = 1;
inline constexpr uint32_t kSerialNumber = 2;
inline constexpr uint32_t kIviClass = 3;
inline constexpr uint32_t kSpecificDriver = 4;
inline constexpr uint32_t kDeviceGuid = 5;
inline constexpr uint32_t kDriverVersion = 6;
inline constexpr uint32_t kSlot = 10;
inline constexpr uint32_t kChassis = 11;
inline constexpr uint32_t kBus = 12;
inline constexpr uint32_t kSocket = 13;
inline constexpr uint32_t kProductId = 14;
inline constexpr uint32_t kReserved15 = 15;
inline constexpr uint32_t kDeviceNumber = 16;
inline constexpr uint32_t kServiceValue1 = 17;
inline constexpr uint32_t kServiceValue2 = 18;
inline constexpr uint32_t kDeviceCount = 19;
inline constexpr uint32_t kFunction = 20;
inline constexpr uint32_t kSessionKind = 21;
}  // namespace attr

inline constexpr uint32_t kNotAvailableNumber = 0xFFFFFFFFu;
inline constexpr const char* kNotAvailableText = "N/A";

class DeviceRecord {
 public:
  DeviceRecord(std::string channel, atat::AttributeRegistry& registry);
  DeviceRecord(const DeviceRecord&) = delete;
  DeviceRecord& operator=(const DeviceRecord&) = delete;

  const std::string& channel() const { return channel_; }
  // Fails with -52003 for an identifier the record does not hold.
  void setUnsigned(uint32_t identifier, uint32_t value);
  void setText(uint32_t identifier, const std::string& value);
  uint32_t unsignedValue(uint32_t identifier);
  std::string textValue(uint32_t identifier);

 private:
  // In member order, which is also the order of registration.
  std::array<atat::UnsignedAttribute*, 10> unsignedAttributes();
  std::array<atat::TextAttribute*, 7> textAttributes();
  atat::UnsignedAttribute* unsignedAttribute(uint32_t identifier);
  atat::TextAttribute* textAttribute(uint32_t identifier);

  std::string channel_;
  atat::UnsignedAttribute productId_, slot_, reserved15_, chassis_, bus_, socket_, function_,
      deviceNumber_, serviceValue1_, serviceValue2_;
  atat::TextAttribute guid_, deviceName_, modelName_, serialNumber_, specificDriver_, iviClass_,
      driverVersion_;
};

}  // namespace zuvarnok
