// SPDX-License-Identifier: MIT
// One error level of the json1 layout and the errors nested in it.
#include <memory>
#include <string>
#include <string_view>

#include "zuerr/Codes.h"
#include "zuxlator/Json1Formatter.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator::json1 {

namespace {

// Lays out a status as text one error level at a time, parents before the errors nested in them.
// The entry point packs the arguments that stay the same into a Level and calls formatLevel, which
// fetches descriptions, builds one level's text, lets the formatter rewrite it and appends it to
// out. formatNestedErrors then finds "nested_error" in the same JSON and leads back to formatLevel
// through formatNested, one level deeper. The shared result carries the first stop signal: once it
// is an error, no further level is started.
void write(zuhtl::BasicString& text, const char* piece, zuerr::Status& result) {
  if (piece != nullptr) text.append(piece, result);
}

// Returns the raw string, so escapes in it stay undecoded. A null context, a missing member, a
// non-string and an empty string all give the default name.
std::string translatorName(const char* contextJson) {
  size_t length = 0;
  const char* raw = json::getString(json::findMember(contextJson, "translator"), nullptr, &length, nullptr);
  if (raw == nullptr || length == 0) return kDefaultXlatorName;
  return std::string(raw, length);
}

void nestedTypeFailure(int line, const char* what, const char* typeKey, int type, const char* contextJson,
                       zuerr::Status& result) {
  XlatorFailure(zuerr::codes::kInvalidParameter, kInvalidParameterConstant, "zuxlator\\json1", line)
      .text("translateErrStatusToFormattedText", what)
      .text("json", contextJson)
      .number(typeKey, type)
      .recordInto(result);
}

// Borrows everything it points to, so the caller's objects must outlive the whole recursion.
struct Level {
  Session* session;
  const SectionLabels& labels;
  const ItemStyleEntry* styles;
  NestedFormatter& formatter;
  unsigned langAde;
};

void formatLevel(const Level& how, unsigned level, int32_t code, const char* contextJson, unsigned flags,
                 zuhtl::BasicString& out, zuerr::Status& result);

// A nested object: its own text is its context, its "code" its code.
void formatNested(const Level& how, unsigned level, const json::ValueInfo& object, const char* end,
                  unsigned flags, zuhtl::BasicString& out, zuerr::Status& result) {
  // The copy ends the text at the object's closing brace. A pointer into the parent would run on
  // to the parent's end, because contexts are passed as terminated strings.
  const std::string context(object.start, static_cast<size_t>(end - object.start));
  // A missing or non-numeric code becomes 0 and the level is still formatted.
  const int32_t code = json::getInt(json::findMember(context.c_str(), "code"), 0, nullptr);
  formatLevel(how, level, code, context.c_str(), flags, out, result);
}

void formatNestedErrors(const Level& how, unsigned level, const char* contextJson, unsigned flags,
                        zuhtl::BasicString& out, zuerr::Status& result) {
  // Nested levels do not inherit the caller's flags. Only the debug flag is consulted, and it
  // picks between two fixed sets that differ in the bit worth 4.
  const unsigned nestedFlags = (flags & kFlagDebug) != 0 ? 15 : 11;
  json::ValueInfo info;
  const char* end = json::valueType(json::findMember(contextJson, "nested_error"), info);
  // An absent or unparsable member means no nested errors and is not a failure. A parsed value of
  // another type, null included, is one.
  if (end == nullptr) return;
  if (info.type == json::kObject) {
    formatNested(how, level + 1, info, end, nestedFlags, out, result);
    return;
  }
  if (info.type != json::kArray) {
    nestedTypeFailure(292, "nested_error contains invalid json type", "jsonz_type", info.type, contextJson, result);
    return;
  }
  // Levels follow depth, not position: with a start at 0, two array elements are both level 1, and
  // the first one's own nested errors (level 2) come out before the second.
  for (const char* element = json::firstElement(info.start); element != nullptr && !result.isError();) {
    json::ValueInfo item;
    const char* itemEnd = json::scanValue(element, item);
    if (item.type != json::kObject) {
      nestedTypeFailure(279, "nested_error contains invalid json type on one of the element",
                        "invalid json_type", item.type, contextJson, result);
      return;
    }
    formatNested(how, level + 1, item, itemEnd, nestedFlags, out, result);
    element = json::nextElement(itemEnd);
  }
}

void formatLevel(const Level& how, unsigned level, int32_t code, const char* contextJson, unsigned flags,
                 zuhtl::BasicString& out, zuerr::Status& result) {
  if (result.isError()) return;
  const std::string name = translatorName(contextJson);
  // Freed also when a failure unwinds through here.
  using Description = std::unique_ptr<char, void (*)(char*)>;
  // Both holders free with freeDescription, the counterpart of the standardAllocator handed to the
  // session.
  Description staticHolder(nullptr, &freeDescription);
  Description dynamicHolder(nullptr, &freeDescription);
  if ((flags & kFlagStatic) != 0) {
    staticHolder.reset(
        how.session->getStaticDesc(code, name.c_str(), how.langAde, &standardAllocator, nullptr, &result));
  }
  // One dynamic description feeds both the dynamic and the debug section, so either flag requests
  // it. The default translator is asked only for static text.
  if ((flags & (kFlagDynamic | kFlagDebug)) != 0 && name != kDefaultXlatorName) {
    dynamicHolder.reset(
        how.session->getDynamicDesc(contextJson, how.langAde, "json1", &standardAllocator, nullptr, &result));
  }
  const char* staticText = staticHolder.get();
  const char* dynText = dynamicHolder.get();

  zuhtl::BasicString text;
  if ((flags & kFlagStatic) != 0 && staticText != nullptr) {
    write(text, how.labels.beforeStatic, result);
    write(text, staticText, result);
    write(text, how.labels.afterStatic, result);
  }
  if ((flags & kFlagDynamic) != 0 && dynText != nullptr) {
    write(text, how.labels.beforeDynamic, result);
    // The labels depend on the description being there, not on this member: without "dynamic" they
    // are written with nothing between them.
    if (const char* items = json::findMember(dynText, "dynamic")) formatDynamicReportItems(how.styles, items, text, result);
    write(text, how.labels.afterDynamic, result);
  }
  if ((flags & kFlagDebug) != 0 && dynText != nullptr) {
    write(text, how.labels.beforeDebug, result);
    if (const char* items = json::findMember(dynText, "debug")) formatDynamicReportItems(how.styles, items, text, result);
    write(text, how.labels.afterDebug, result);
  }
  // The formatter sees this level's text alone, never what out already holds, and is called even
  // when the text is empty.
  how.formatter.format(level, text, result);
  out.append(text.view(), result);
  // Released before the recursion, so a deep chain does not keep every ancestor's descriptions
  // allocated. staticText and dynText dangle from here on.
  staticHolder.reset();
  dynamicHolder.reset();

  if (result.isError() || (flags & kFlagNested) == 0 || contextJson == nullptr) return;
  formatNestedErrors(how, level, contextJson, flags, out, result);
}

}  // namespace

// level is the number given to the outermost error, and nested ones count up from it. Nothing is
// appended if result is already an error on entry.
void translateErrStatusToFormattedText(Session* session, const SectionLabels& labels,
                                       const ItemStyleEntry* styles, NestedFormatter& formatter,
                                       unsigned level, int32_t code, const char* contextJson,
                                       unsigned langAde, unsigned flags, zuhtl::BasicString& out,
                                       zuerr::Status& result) {
  const Level how{session, labels, styles, formatter, langAde};
  formatLevel(how, level, code, contextJson, flags, out, result);
}

}  // namespace zuxlator::json1
