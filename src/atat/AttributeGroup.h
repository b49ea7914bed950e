// SPDX-License-Identifier: MIT
#pragma once
// Attributes of one channel whose owner keeps their values side by side
// instead of as one attribute object each. The registry indexes the group
// once; each attribute keeps its own key, (identifier, the group's channel).
#include <cstdint>
#include <span>
#include <string_view>

#include "atat/iattr/AttributeInterfaces.h"

namespace atat {

class AttributeGroup {
 public:
  AttributeGroup() = default;
  AttributeGroup(const AttributeGroup&) = delete;
  AttributeGroup& operator=(const AttributeGroup&) = delete;
  virtual ~AttributeGroup() = default;

  virtual const char* channel() const = 0;
  // Slot i holds identifiers()[i]; the registry registers them in this order.
  virtual std::span<const uint32_t> identifiers() const = 0;
  virtual bool isText(size_t slot) const = 0;
  // What reading the attribute returns (the group's getter hooks do nothing).
  virtual uint32_t unsignedValue(size_t slot) const = 0;
  // Valid until the attribute is set again.
  virtual std::string_view textValue(size_t slot) const = 0;
  virtual void setDirty(size_t slot, bool dirty) = 0;
  virtual bool isDirty(size_t slot) const = 0;
  // The attribute as an object of its own, made when first asked for and
  // kept by the group; reading and writing it reach the group's values.
  virtual iattr::AttributeBaseInterface& attribute(size_t slot) = 0;
};

}  // namespace atat
