// SPDX-License-Identifier: MIT
#include "DeviceDescription.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "LibraryKeys.h"
#include "PropertyTable.h"
#include "ValueParsing.h"
#include "WideText.h"

namespace zusys {

namespace {

// Builds a DeviceDescription from the text of a description file and keeps its properties in a
// vector sorted by id. parseDeviceDescription splits the text with readKeyValueText, then looks up
// each key other than expert in the property table, whose kind tells parseValue which parser to
// use. The first problem ends the parse and is returned in place of the device. Checks that need
// the whole device, for missing keys and refused values, run after the last line.
std::optional<PropertyValue> parseValue(PropertyKind kind, std::string_view text) {
  switch (kind) {
    case PropertyKind::Int32:
      if (auto v = parseInt32(text)) return PropertyValue{*v};
      break;
    case PropertyKind::UInt32:
      if (auto v = parseUInt32(text)) return PropertyValue{*v};
      break;
    case PropertyKind::Guid:
      if (auto v = parseGuid(text)) return PropertyValue{*v};
      break;
    case PropertyKind::String:
      if (auto v = utf8ToUtf16(unquote(text))) return PropertyValue{std::move(*v)};
      break;
  }
  return std::nullopt;
}

const char* kindName(PropertyKind kind) {
  switch (kind) {
    case PropertyKind::Int32: return "a signed 32-bit number";
    case PropertyKind::UInt32: return "an unsigned 32-bit number";
    case PropertyKind::Guid: return "a GUID {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    case PropertyKind::String: return "UTF-8 text";
  }
  return "";
}

}  // namespace

// Gives the first entry not below id, which is where an insertion keeps the order. An id above the
// last goes straight to the end, so filling in ascending order needs no search.
std::vector<PropertyMap::value_type>::iterator PropertyMap::lowerBound(uint32_t id) {
  if (entries_.empty() || entries_.back().first < id) return entries_.end();
  return std::lower_bound(entries_.begin(), entries_.end(), id,
                          [](const value_type& entry, uint32_t wanted) { return entry.first < wanted; });
}

// The pointer is good only until an insertion, which may move the entries.
const PropertySetting* PropertyMap::find(uint32_t id) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                                   [](const value_type& entry, uint32_t wanted) { return entry.first < wanted; });
  return at != entries_.end() && at->first == id ? &at->second : nullptr;
}

// The first setting of an id stays and a later one is dropped without a sign; to change a setting,
// use operator[].
void PropertyMap::emplace(uint32_t id, PropertySetting setting) {
  const auto at = lowerBound(id);
  if (at == entries_.end() || at->first != id) entries_.emplace(at, id, std::move(setting));
}

PropertySetting& PropertyMap::operator[](uint32_t id) {
  auto at = lowerBound(id);
  // insertion may move the vector's storage, so at is replaced by the iterator emplace returns.
  if (at == entries_.end() || at->first != id) at = entries_.emplace(at, id, PropertySetting{});
  return at->second;
}

const PropertySetting* DeviceDescription::find(uint32_t id) const { return properties.find(id); }

std::variant<DeviceDescription, TextProblem> parseDeviceDescription(std::string_view text) {
  KeyValueText lines = readKeyValueText(text);
  if (lines.problem) return *lines.problem;

  DeviceDescription device;
  std::vector<std::pair<uint32_t, int>> lineOf;  // each property's first line
  // An upper bound, as expert lines add no property.
  device.properties.reserve(lines.entries.size());
  lineOf.reserve(lines.entries.size());
  bool hasExpert = false;
  for (const auto& entry : lines.entries) {
    if (entry.key == "expert") {
      const std::string_view name = unquote(entry.value);
      // The marker test looks at the raw value, so a name in quotes may begin with "!". The UTF-16
      // result is used only as a check; the name is stored in UTF-8.
      if (name.empty() || name.find(',') != std::string_view::npos || isMarker(entry.value) ||
          !utf8ToUtf16(name))
        return TextProblem{entry.line, "expert must be a UTF-8 name without commas"};
      device.expert = name;
      hasExpert = true;
      continue;
    }
    const PropertyInfo* info = findPropertyByKey(entry.key);
    if (info == nullptr) return TextProblem{entry.line, "unknown key '" + entry.key + "'"};

    PropertySetting setting;
    // Tested before the quotes are removed, so a text property can hold "!fail 5" literally when
    // it is quoted.
    if (isMarker(entry.value)) {
      const auto code = parseFailMarker(entry.value);
      if (!code)
        return TextProblem{entry.line, "expected '!fail CODE' with a non-zero code, got '" +
                                           entry.value + "'"};
      // Any kind of property may carry a failure, so the table's kind is not consulted here.
      setting.failure = *code;
    } else {
      auto value = parseValue(info->kind, entry.value);
      if (!value)
        return TextProblem{entry.line, entry.key + " must be " + kindName(info->kind) + ", got '" +
                                           entry.value + "'"};
      setting.value = std::move(*value);
    }
    device.properties.emplace(info->id, std::move(setting));
    lineOf.emplace_back(info->id, entry.line);
  }
  if (!hasExpert) return TextProblem{0, "missing 'expert = <name>'"};
  if (const auto key = missingLibraryKey(device))
    return TextProblem{0, "missing '" + *key + "', which zuVarnok reads for every device it lists"};
  if (auto refused = refusedLibraryValue(device)) {
    const auto line = std::find_if(lineOf.begin(), lineOf.end(),
                                   [&](const std::pair<uint32_t, int>& at) { return at.first == refused->property; });
    return TextProblem{line != lineOf.end() ? line->second : 0, std::move(refused->message)};
  }
  return device;
}

}  // namespace zusys
