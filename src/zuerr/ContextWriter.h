// SPDX-License-Identifier: MIT
#pragma once
// In-place editor of a status record's compact JSON context. A writer sits
// at the closing bracket of one container; writes insert before it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zuerr/Status.h"

namespace zuerr {

class ContextWriter {
 public:
  // A null writer: every write does nothing.
  ContextWriter() = default;

  // At the closing brace of the top-level object; gives the record a
  // buffer when it has none.
  static ContextWriter open(Status& status);

  bool isNull() const { return status_ == nullptr; }

  void addText(std::string_view key, std::string_view value);
  void addSigned(std::string_view key, int32_t value);
  void addUnsigned(std::string_view key, uint32_t value);
  // An already formatted JSON value (number, object text...).
  void addRaw(std::string_view key, std::string_view jsonValue);

  // Inserts an empty container (a member when key is given, else an
  // element) and moves inside it.
  void beginObject(std::string_view key = {});
  void beginArray(std::string_view key = {});
  // Moves past the current container's closing bracket.
  void end();

  // A writer inside the container value of member `key` of the current
  // object; null when absent or not a container.
  ContextWriter enterMember(std::string_view key) const;
  // True and the raw (still escaped) text when member `key` of the current
  // object is a string.
  bool textMember(std::string_view key, std::string& raw) const;
  bool hasMember(std::string_view key) const;

  // JSON string escaping as the context uses it.
  static std::string quote(std::string_view text);

 private:
  ContextWriter(Status* status, size_t start, size_t position)
      : status_(status), starts_{start}, position_(position) {}

  void insertMember(std::string_view key, std::string_view jsonValue);
  void beginContainer(std::string_view key, char open, char close);
  bool insert(const std::string& text);
  // Offset of the value of member `key` in the current object, or npos.
  size_t findMember(std::string_view key) const;

  Status* status_ = nullptr;
  std::vector<size_t> starts_;  // opening bracket of each open container
  size_t position_ = 0;         // where the next write goes
};

}  // namespace zuerr
