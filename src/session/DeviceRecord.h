// SPDX-License-Identifier: MIT
#pragma once
// One listed device: seventeen typed attributes under its index text.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "atat/AttributeBlock.h"
#include "atat/AttributeRegistry.h"
#include "session/UsbResourceIds.h"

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

// In registration order: the unsigned attributes, then the text ones.
inline constexpr std::array<uint32_t, 17> kRecordIdentifiers = {
    attr::kProductId,     attr::kSlot,          attr::kReserved15,    attr::kChassis,      attr::kBus,
    attr::kSocket,        attr::kFunction,      attr::kDeviceNumber,  attr::kServiceValue1, attr::kServiceValue2,
    attr::kDeviceGuid,    attr::kDeviceName,    attr::kModelName,     attr::kSerialNumber, attr::kSpecificDriver,
    attr::kIviClass,      attr::kDriverVersion};

inline constexpr uint32_t kNotAvailableNumber = 0xFFFFFFFFu;
inline constexpr const char* kNotAvailableText = "N/A";

// The seventeen attributes are kept together in one block (ten unsigned,
// seven text), registered with the registry as one group.
class DeviceRecord : public atat::AttributeBlock<10, 7> {
 public:
  DeviceRecord(std::string channel, atat::AttributeRegistry& registry);

  // Fails with -52003 for an identifier the record does not hold as that type.
  void setUnsigned(uint32_t identifier, uint32_t value);
  void setText(uint32_t identifier, std::string_view value);
  // By identifier; the block's own unsignedValue and textValue take a slot.
  uint32_t unsignedAttribute(uint32_t identifier) const;
  std::string textAttribute(uint32_t identifier) const;
  // The slot of identifier when the record holds it as that type, else kSlots.
  static size_t heldSlot(uint32_t identifier, bool text) {
    if (identifier >= kSlotOf.size()) return kSlots;
    const size_t slot = kSlotOf[identifier];
    return slot != kSlots && (slot >= kUnsignedSlots) == text ? slot : kSlots;
  }

  // Set for a device on the USB bus; null for every other.
  void setUsbIds(const UsbResourceIds& ids) { usbIds_ = ids; usb_ = true; }
  const UsbResourceIds* usbIds() const { return usb_ ? &usbIds_ : nullptr; }

 private:
  size_t slotFor(uint32_t identifier, bool text) const;

  // The slot of each identifier below 32, kSlots for those not held.
  static constexpr std::array<uint8_t, 32> kSlotOf = [] {
    std::array<uint8_t, 32> slots{};
    slots.fill(static_cast<uint8_t>(kSlots));
    for (size_t slot = 0; slot < kRecordIdentifiers.size(); ++slot) {
      slots[kRecordIdentifiers[slot]] = static_cast<uint8_t>(slot);
    }
    return slots;
  }();

  UsbResourceIds usbIds_;
  bool usb_ = false;
};

}  // namespace zuvarnok
