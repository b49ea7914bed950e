// SPDX-License-Identifier: MIT
// The properties a resource can have: identifier, description-file key, kind.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace zusys {

enum class PropertyKind { Int32, UInt32, Guid, String };

struct PropertyInfo {
  uint32_t id;
  std::string_view key;
  PropertyKind kind;
};

std::span<const PropertyInfo> propertyTable();
const PropertyInfo* findPropertyByKey(std::string_view key);
const PropertyInfo* findPropertyById(uint32_t id);

}  // namespace zusys
