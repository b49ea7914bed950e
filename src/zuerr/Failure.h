// SPDX-License-Identifier: MIT
#pragma once
// Builds the context of a failure the way every raising site does:
// error constant, location, translator section, then ordered items.
#include <cstdint>
#include <string_view>

#include "zuerr/ContextWriter.h"
#include "zuerr/Exception.h"
#include "zuerr/Status.h"

namespace zuerr {

inline constexpr const char* kComponent = "zuVarnok";
inline constexpr const char* kTranslator = "mxlator_zuVarnok";

// Where a failure was raised, as its error context names it. The line is
// always a number written at the failure (never __LINE__, never a named
// constant): it is part of what callers see, so editing the file around
// it must not move it.
struct Location {
  const char* file;
  int line;
  const char* component = kComponent;
};

// Adds "file", "line" and, when known, "component" at the writer.
void addLocation(ContextWriter& writer, const Location& location);

// The translator section of `translator` in the record's context; the
// returned writer sits in "ordered_data", or is null when the record
// already names another translator.
ContextWriter translatorSection(Status& status, std::string_view translator);

// Ordered items appended at an "ordered_data" writer.
void addUsage(ContextWriter& items, std::string_view usage, std::string_view text);
void addUsage(ContextWriter& items, std::string_view usage, uint32_t value);
void addSignedUsage(ContextWriter& items, std::string_view usage, int32_t value);
void addAttributeKey(ContextWriter& items, uint32_t identifier, std::string_view channel);
void addElaboration(ContextWriter& items, std::string_view elaboration);
void addComment(ContextWriter& items, std::string_view comment);

class Failure {
 public:
  // translator null: no translator section (platform conversions).
  Failure(int32_t code, std::string_view errorConstant, const Location& location,
          const char* translator = kTranslator);
  Failure(const Failure&) = delete;
  Failure& operator=(const Failure&) = delete;

  Failure& usage(std::string_view key, std::string_view text);
  Failure& usage(std::string_view key, const char* text) { return usage(key, std::string_view(text)); }
  Failure& usage(std::string_view key, uint32_t value);
  Failure& signedUsage(std::string_view key, int32_t value);
  Failure& attributeKey(uint32_t identifier, std::string_view channel);
  Failure& elaboration(std::string_view key);
  Failure& comment(std::string_view text);
  // The operating system's reason: "internal_error" {"api":"errno",
  // "code", "string" (its message, at most 255 characters)}.
  Failure& errnoError(int error);

  // A writer at the end of the top-level object, for debug members.
  ContextWriter top() { return ContextWriter::open(status_); }
  Status& status() { return status_; }

  [[noreturn]] void raise();
  // Records the failure in a caller's record by the precedence rule.
  bool recordInto(Status& destination);

 private:
  // The writer in "ordered_data". The one the constructor made is kept:
  // items go in order at its end and top-level members after the whole
  // section, so it stays in place while it writes and the record holds
  // its text; else it is found again.
  ContextWriter& items();

  Status status_;
  const char* translator_;
  ContextWriter items_;
};

}  // namespace zuerr
