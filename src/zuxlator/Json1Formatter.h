// SPDX-License-Identifier: MIT
#pragma once
// The json1 formatter: a status and its nested errors laid out as text from
// the static and the json1 dynamic descriptions of their translators.
#include <cstdint>

#include "platform/BasicString.h"
#include "zuerr/Status.h"
#include "zuxlator/Session.h"

namespace zuxlator::json1 {

// Null texts write nothing.
struct SectionLabels {
  const char* beforeStatic;
  const char* afterStatic;
  const char* beforeDynamic;
  const char* afterDynamic;
  const char* beforeDebug;
  const char* afterDebug;
};

struct ItemStyle {
  const char* itemPrefix;
  const char* itemSuffix;
  const char* keyPrefix;
  const char* keySuffix;
  const char* valuesPrefix;
  const char* valuesSuffix;
  const char* valuePrefix;
  const char* valueSuffix;
  const char* valueSeparator;
};

// One pair of an item style map; the map ends with a pair whose name is
// null and whose style serves every other item type.
struct ItemStyleEntry {
  const char* type;
  ItemStyle style;
};

class NestedFormatter {
 public:
  virtual ~NestedFormatter() = default;
  // May rewrite the text of one error level before it is appended.
  virtual void format(unsigned level, zuhtl::BasicString& text, zuerr::Status& result) = 0;
};

// The callback of the translation entry: appends the raw-text layout.
void translateErrStatusToRawText(Session* session, const zuerr::Status& status, unsigned langAde,
                                 unsigned flags, zuhtl::BasicString* out, zuerr::Status& result);

// One error level, then its nested errors one level deeper.
void translateErrStatusToFormattedText(Session* session, const SectionLabels& labels,
                                       const ItemStyleEntry* styles, NestedFormatter& formatter,
                                       unsigned level, int32_t code, const char* contextJson,
                                       unsigned langAde, unsigned flags, zuhtl::BasicString& out,
                                       zuerr::Status& result);

// Writes the items of one json1 array; nothing when arrayText is no array.
void formatDynamicReportItems(const ItemStyleEntry* styles, const char* arrayText, zuhtl::BasicString& out,
                              zuerr::Status& result);

// Removes trailing, then leading CR and LF characters.
void trimLineBreaks(zuhtl::BasicString& text, zuerr::Status& result);

}  // namespace zuxlator::json1
