// SPDX-License-Identifier: MIT
#include "session/DeviceRecord.h"

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace zuvarnok {

// Turns attribute identifiers into slots of the inherited block, so that callers name an attribute
// while the block works by position. The setters and getters all go through slotFor, which raises
// a failure naming the identifier and the channel when the record does not hold that identifier as
// the type asked for.
DeviceRecord::DeviceRecord(std::string channel, atat::AttributeRegistry& registry)
    : AttributeBlock(std::move(channel), kRecordIdentifiers) {
  registry.add(static_cast<atat::AttributeGroup&>(*this));
}

size_t DeviceRecord::slotFor(uint32_t identifier, bool text) const {
  const size_t slot = heldSlot(identifier, text);
  // Identifier 10 asked for as a number is slot 1; asked for as text it comes back as kSlots and
  // fails here.
  if (slot == kSlots) {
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
