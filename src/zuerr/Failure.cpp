// SPDX-License-Identifier: MIT
#include "zuerr/Failure.h"

#include <cstring>
#include <string>

namespace zuerr {

namespace {

// Builds a status record whose JSON context explains a failure. The constructor sets the code,
// writes the error constant and location at the top level, and opens the translator's
// "ordered_data" array. The chained calls then append items to that array through a kept writer,
// which is looked up again if it has become null. The chain ends by throwing the record or merging
// it into a caller's. Where no section can be opened, the items are dropped and the code still
// stands.
void initTranslatorInfo(ContextWriter& info) {
  info.addText("is_debug", "0");
  info.addSigned("version", 1);
  info.beginArray("ordered_data");
}

}  // namespace

void addLocation(ContextWriter& writer, const Location& location) {
  writer.addText("file", location.file);
  writer.addSigned("line", location.line);
  if (location.component != nullptr && *location.component != '\0') {
    writer.addText("component", location.component);
  }
}

// Returns a writer at the end of the "ordered_data" array, creating what is absent. A context
// belongs to one translator: if it names another, the result is null and the caller's items go
// nowhere.
ContextWriter translatorSection(Status& status, std::string_view translator) {
  ContextWriter top = ContextWriter::open(status);
  if (top.isNull()) return top;
  std::string existing;
  if (!top.hasMember("translator")) {
    top.addText("translator", translator);
    top.beginObject("translator_info");
    initTranslatorInfo(top);
    return top;
  }
  // textMember gives the text still escaped, so the name is escaped as well and stripped of its
  // quotes before the comparison.
  const std::string quoted = ContextWriter::quote(translator);
  if (!top.textMember("translator", existing) || existing != quoted.substr(1, quoted.size() - 2)) {
    return {};
  }
  ContextWriter info = top.enterMember("translator_info");
  if (info.isNull()) {
    // `top` is still at the outer closing brace, since entering a member returns a separate
    // writer.
    top.beginObject("translator_info");
    initTranslatorInfo(top);
    return top;
  }
  ContextWriter data = info.enterMember("ordered_data");
  if (data.isNull()) {
    initTranslatorInfo(info);
    return info;
  }
  return data;
}

namespace {

// The value arrives as finished JSON, so a "Max Index" of 4 is written as a bare 4 with value_type
// "uint32_t", while text comes already quoted.
void addUsageItem(ContextWriter& items, std::string_view usage, std::string_view jsonValue,
                  std::string_view valueType) {
  items.beginObject();
  items.addText("type", "usage");
  items.addText("usage", usage);
  items.addRaw("value", jsonValue);
  items.addText("value_type", valueType);
  items.end();
}

}  // namespace

void addUsage(ContextWriter& items, std::string_view usage, std::string_view text) {
  addUsageItem(items, usage, ContextWriter::quote(text), "string");
}

void addUsage(ContextWriter& items, std::string_view usage, uint32_t value) {
  addUsageItem(items, usage, std::to_string(value), "uint32_t");
}

void addSignedUsage(ContextWriter& items, std::string_view usage, int32_t value) {
  addUsageItem(items, usage, std::to_string(value), "int32_t");
}

void addAttributeKey(ContextWriter& items, uint32_t identifier, std::string_view channel) {
  addUsage(items, "kUsageTypeAttributeIdentifier", identifier);
  // An attribute without a channel gets the identifier item alone.
  if (!channel.empty()) addUsage(items, "kUsageTypeChannelName", channel);
}

void addElaboration(ContextWriter& items, std::string_view elaboration) {
  items.beginObject();
  items.addText("type", "elaboration");
  items.addText("usage", elaboration);
  items.end();
}

void addComment(ContextWriter& items, std::string_view comment) {
  items.beginObject();
  items.addText("type", "comment");
  items.addText("comment", comment);
  items.end();
}

Failure::Failure(int32_t code, std::string_view errorConstant, const Location& location,
                 const char* translator)
    : translator_(translator) {
  // When the code is not taken, no context is written and items_ stays null.
  if (!setCode(status_, code)) return;
  ContextWriter top = ContextWriter::open(status_);
  top.addText("error_constant", errorConstant);
  addLocation(top, location);
  // This inserts text before the brace `top` points at, so `top` must not be written through after
  // it.
  if (translator_ != nullptr) items_ = translatorSection(status_, translator_);
}

// Each chained call gets its writer here. Without a translator, or with code 0, it is null and the
// item is dropped without an error.
ContextWriter& Failure::items() {
  if (translator_ == nullptr || status_.code == 0) {
    items_ = {};
  } else if (items_.isNull() || status_.context == nullptr) {
    items_ = translatorSection(status_, translator_);
  }
  return items_;
}

Failure& Failure::usage(std::string_view key, std::string_view text) {
  ContextWriter& w = items();
  addUsage(w, key, text);
  return *this;
}

Failure& Failure::usage(std::string_view key, uint32_t value) {
  ContextWriter& w = items();
  addUsage(w, key, value);
  return *this;
}

Failure& Failure::signedUsage(std::string_view key, int32_t value) {
  ContextWriter& w = items();
  addSignedUsage(w, key, value);
  return *this;
}

Failure& Failure::attributeKey(uint32_t identifier, std::string_view channel) {
  ContextWriter& w = items();
  addAttributeKey(w, identifier, channel);
  return *this;
}

Failure& Failure::elaboration(std::string_view key) {
  ContextWriter& w = items();
  addElaboration(w, key);
  return *this;
}

Failure& Failure::comment(std::string_view text) {
  ContextWriter& w = items();
  addComment(w, text);
  return *this;
}

Failure& Failure::errnoError(int error) {
  ContextWriter w = top();
  // Written as a keyed object of its own, not as one of the translator's items, so it needs no
  // translator.
  w.beginObject("internal_error");
  w.addText("api", "errno");
  w.addSigned("code", error);
  const std::string_view message = std::strerror(error);
  // Keeps at most 255 characters of the system's message.
  w.addText("string", message.substr(0, 255));
  w.end();
  return *this;
}

// Moves the record into the exception, so this Failure should not be used afterwards.
void Failure::raise() { throw Exception(std::move(status_)); }

bool Failure::recordInto(Status& destination) { return merge(destination, status_); }

}  // namespace zuerr
