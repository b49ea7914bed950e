// SPDX-License-Identifier: MIT
#include "session/DeviceRecord.h"

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

namespace {

// In registration order: the unsigned attributes, then the text ones.
constexpr std::array<uint32_t, 17> kIdentifiers = {
    attr::kProductId,     attr::kSlot,          attr::kReserved15,    attr::kChassis,      attr::kBus,
    attr::kSocket,        attr::kFunction,      attr::kDeviceNumber,  attr::kServiceValue1, attr::kServiceValue2,
    attr::kDeviceGuid,    attr::kDeviceName,    attr::kModelName,     attr::kSerialNumber, attr::kSpecificDriver,
    attr::kIviClass,      attr::kDriverVersion};

}  // namespace

DeviceRecord::DeviceRecord(std::string channel, atat::AttributeRegistry& registry)
    : AttributeBlock(std::move(channel), kIdentifiers) {
  registry.add(static_cast<atat::AttributeGroup&>(*this));
}

size_t DeviceRecord::slotFor(uint32_t identifier, bool text) const {
  const size_t slot = slotOf(identifier);
  if (slot == kSlots || isText(slot) != text) {
    zuerr::Failure(zuerr::codes::kSoftwareFault, "errorInternalError", {"session/DeviceRecord", 27})
        .attributeKey(identifier, channel())
        .raise();
  }
  return slot;
}

void DeviceRecord::setUnsigned(uint32_t identifier, uint32_t value) {
  AttributeBlock::setUnsigned(slotFor(identifier, false), value);
}

void DeviceRecord::setText(uint32_t identifier, std::string_view value) {
  AttributeBlock::setText(slotFor(identifier, true), value);
}

uint32_t DeviceRecord::unsignedAttribute(uint32_t identifier) const {
  return AttributeBlock::unsignedValue(slotFor(identifier, false));
}

std::string DeviceRecord::textAttribute(uint32_t identifier) const {
  return std::string(AttributeBlock::textValue(slotFor(identifier, true)));
}

}  // namespace zuvarnok
