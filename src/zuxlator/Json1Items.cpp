// SPDX-License-Identifier: MIT
// The items of one json1 "dynamic" or "debug" array.
#include <cstring>
#include <string>
#include <string_view>

#include "zuerr/Codes.h"
#include "zuxlator/Json1Formatter.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator::json1 {

namespace {

// Turns an array of objects with "type", "key" and "value" into styled text.
// formatDynamicReportItems walks the elements, writeItem picks a style by type and wraps key and
// values in its pieces, and writeSingleValue decodes each string. The text gathers in a local
// buffer that is appended to out only if no item failed, so a bad item leaves out as it was.
// Members and values are pointers into arrayText, which must stay unchanged during the call.
void write(zuhtl::BasicString& text, const char* piece, zuerr::Status& result) {
  if (piece != nullptr) text.append(piece, result);
}

void writeDecoded(zuhtl::BasicString& text, const char* raw, size_t length, zuerr::Status& result) {
  std::string decoded(length + 1, '\0');
  const char* end = json::decodeString(raw, length, decoded.data());
  text.append(std::string_view(decoded.data(), static_cast<size_t>(end - decoded.data())), result);
}

// Compares the raw type text, with escapes left undecoded. A missing or non-string type matches no
// entry and falls through to the closing one.
const ItemStyle& styleFor(const ItemStyleEntry* styles, const char* typeValue) {
  size_t length = 0;
  const char* type = json::getString(typeValue, nullptr, &length, nullptr);
  const ItemStyleEntry* entry = styles;
  for (; entry->type != nullptr; ++entry) {
    // Equal lengths are required first, so "int" does not match an entry named "integer".
    if (type != nullptr && std::strlen(entry->type) == length && std::memcmp(entry->type, type, length) == 0) {
      break;
    }
  }
  return entry->style;
}

// One value, `info` its scan.
void writeSingleValue(const ItemStyle& style, const json::ValueInfo& info, zuhtl::BasicString& text,
                      zuerr::Status& result) {
  write(text, style.valuePrefix, result);
  // Numbers, booleans, null and containers are all refused, including an array inside a value
  // array. The prefix already written is dropped with the rest of the caller's buffer.
  if (info.type != json::kString) {
    XlatorFailure failure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\json1", 30);
    failure.text("formatDynamicReportItems", "json1 dynamic object invalid. value can only be string")
        .number("value type", info.type)
        .recordInto(result);
    return;
  }
  writeDecoded(text, info.start, info.extent, result);
  write(text, style.valueSuffix, result);
}

void writeItem(const ItemStyleEntry* styles, const char* arrayText, const char* element,
               zuhtl::BasicString& text, zuerr::Status& result) {
  // The element's members, found in one walk.
  static const char* const kMembers[] = {"type", "key", "value"};
  const char* members[3];
  json::findMembers(element, kMembers, 3, members);
  const ItemStyle& style = styleFor(styles, members[0]);
  write(text, style.itemPrefix, result);
  size_t keyLength = 0;
  const char* key = json::getString(members[1], nullptr, &keyLength, nullptr);
  // Without a non-empty string key, the key's prefix and suffix are left out too.
  if (key != nullptr && keyLength > 0) {
    write(text, style.keyPrefix, result);
    writeDecoded(text, key, keyLength, result);
    write(text, style.keySuffix, result);
  }
  // A missing value skips the values prefix and suffix, while the item's own prefix and suffix are
  // still written.
  if (const char* value = members[2]; value != nullptr) {
    json::ValueInfo info;
    if (json::valueType(value, info) == nullptr) {
      XlatorFailure failure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\json1", 102);
      failure.text("formatDynamicReportItems", "json1 dynamic object invalid. something's wrong with value item")
          .text("json1DynamicObjectBegin", arrayText)
          .text("value", value)
          .recordInto(result);
      return;
    }
    write(text, style.valuesPrefix, result);
    if (info.type == json::kArray) {
      // Null for an empty array, which then yields just the values prefix and suffix.
      const char* first = json::firstElement(value);
      for (const char* single = first; single != nullptr && !result.isError();) {
        // Written before each value except the first, so three values get two separators and none
        // trails.
        if (single != first) write(text, style.valueSeparator, result);
        json::ValueInfo one;
        const char* end = json::valueType(single, one);
        writeSingleValue(style, one, text, result);
        // Advances from the end of the scan, independent of how the value was written.
        single = json::nextElement(end);
      }
    } else {
      writeSingleValue(style, info, text, result);
    }
    write(text, style.valuesSuffix, result);
  }
  write(text, style.itemSuffix, result);
}

}  // namespace

void formatDynamicReportItems(const ItemStyleEntry* styles, const char* arrayText, zuhtl::BasicString& out,
                              zuerr::Status& result) {
  if (result.isError()) return;
  json::ValueInfo info;
  // A null, unparsable or non-array text is taken as no items, not as a failure.
  if (json::valueType(arrayText, info) == nullptr || info.type != json::kArray) return;
  zuhtl::BasicString text;
  for (const char* element = json::firstElement(arrayText); element != nullptr && !result.isError();) {
    json::ValueInfo item;
    const char* end = json::scanValue(element, item);
    if (item.type != json::kObject) {
      XlatorFailure failure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\json1", 67);
      failure.text("formatDynamicReportItems", "json1 dynamic object invalid. each array item must be an object")
          .text("json1DynamicObjectBegin", arrayText)
          .recordInto(result);
      // Leaves the loop with result in error, so the check below discards the items already laid
      // out.
      break;
    }
    writeItem(styles, arrayText, element, text, result);
    element = json::nextElement(end);
  }
  if (!result.isError()) out.append(text.view(), result);
}

}  // namespace zuxlator::json1
