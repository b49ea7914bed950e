// SPDX-License-Identifier: MIT
#include "zuerr/ContextWriter.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "zuerr/JsonSkip.h"

namespace zuerr {

// Edits JSON text in place inside a status record. A writer keeps the offset of its container's
// closing bracket, where the next write goes, and a stack of opening brackets, from which lookups
// scan forward. Containers go in as a complete pair, so the text stays well formed between writes.
// If the buffer cannot grow, the writer turns null and later writes do nothing. Offsets are
// private to each writer: a write through one leaves those of others on the same record as they
// were.
ContextWriter ContextWriter::open(Status& status) {
  // Four bytes is room for "{}" and the two bytes insert() holds back.
  if (status.capacity < 4 && !status.reallocate(status, 4)) return {};
  const size_t length = std::strlen(status.context);
  const char* closing = length > 0 ? std::strrchr(status.context, '}') : nullptr;
  if (status.context[0] != '{' || closing == nullptr) return {};
  return ContextWriter(&status, 0, static_cast<size_t>(closing - status.context));
}

std::string ContextWriter::quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      default:
        if (byte < 32 || byte == 127) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          out += escaped;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

bool ContextWriter::insert(const std::string& text) {
  if (status_ == nullptr) return false;
  size_t length = std::strlen(status_->context);
  // The text, its terminator and the end marker must fit.
  while (length + text.size() + 2 > status_->capacity) {
    const uint64_t grown = static_cast<uint64_t>(status_->capacity) * 2 - 4;
    if (grown >= 0x80000000u || !status_->reallocate(*status_, static_cast<uint32_t>(grown))) {
      // Going null here makes the rest of a chain of writes do nothing, rather than add members
      // after a gap.
      status_ = nullptr;
      return false;
    }
  }
  // Read only after the loop, since growing may have moved the buffer.
  char* buffer = status_->context;
  // The tail overlaps its new place, hence memmove; the extra 1 carries the terminator along.
  // Inserting five characters at offset 1 of "{}" moves the brace to offset 6.
  std::memmove(buffer + position_ + text.size(), buffer + position_, length - position_ + 1);
  std::memcpy(buffer + position_, text.data(), text.size());
  return true;
}

// Adds the comma itself, unless the write comes first in its container. An empty key gives a bare
// value in an array but a member named "" in an object.
void ContextWriter::insertMember(std::string_view key, std::string_view jsonValue) {
  if (status_ == nullptr) return;
  std::string text;
  const char before = status_->context[position_ - 1];
  if (before != '{' && before != '[') text.push_back(',');
  if (!key.empty() || status_->context[starts_.back()] == '{') {
    text += quote(key);
    text.push_back(':');
  }
  text += jsonValue;
  if (insert(text)) position_ += text.size();
}

void ContextWriter::addText(std::string_view key, std::string_view value) {
  insertMember(key, quote(value));
}

namespace {

// The decimal text of a number, as "%i" and "%u" write it.
template <typename Number>
std::string_view decimal(char (&buffer)[16], Number value) {
  // The length comes from the end pointer because to_chars adds no terminator; the view points
  // into the caller's buffer.
  return std::string_view(buffer, static_cast<size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer));
}

}  // namespace

void ContextWriter::addSigned(std::string_view key, int32_t value) {
  char number[16];
  insertMember(key, decimal(number, value));
}

void ContextWriter::addUnsigned(std::string_view key, uint32_t value) {
  char number[16];
  insertMember(key, decimal(number, value));
}

void ContextWriter::addRaw(std::string_view key, std::string_view jsonValue) {
  insertMember(key, jsonValue);
}

void ContextWriter::beginContainer(std::string_view key, char open, char close) {
  const char empty[3] = {open, close, 0};
  insertMember(key, empty);
  if (status_ == nullptr) return;
  // Adding array "a" to "{}" inserts six characters at offset 1 and leaves the position at 7; one
  // back is the "]" at 6, and its "[" is at 5.
  position_ -= 1;  // at the new container's closing bracket
  starts_.push_back(position_ - 1);
}

void ContextWriter::beginObject(std::string_view key) { beginContainer(key, '{', '}'); }
void ContextWriter::beginArray(std::string_view key) { beginContainer(key, '[', ']'); }

void ContextWriter::end() {
  if (status_ == nullptr) return;
  position_ += 1;
  // The outermost start stays, so starts_.back() remains valid.
  if (starts_.size() > 1) starts_.pop_back();
}

size_t ContextWriter::findMember(std::string_view key) const {
  if (status_ == nullptr) return json::npos;
  const std::string_view text(status_->context);
  size_t at = starts_.back();
  if (text[at] != '{') return json::npos;
  // Keys are compared in escaped form, so the text is never unescaped; with duplicate keys the
  // first one wins.
  const std::string quoted = quote(key);
  at = json::skipSpace(text, at + 1);
  while (at < text.size() && text[at] == '"') {
    const size_t keyEnd = json::skipString(text, at);
    if (keyEnd == json::npos) return json::npos;
    const size_t valueStart = json::skipSpace(text, json::skipSpace(text, keyEnd) + 1);
    if (text.substr(at, keyEnd - at) == quoted) return valueStart;
    const size_t valueEnd = json::skipValue(text, valueStart);
    if (valueEnd == json::npos) return json::npos;
    at = json::skipSpace(text, valueEnd);
    if (at >= text.size() || text[at] != ',') return json::npos;
    at = json::skipSpace(text, at + 1);
  }
  return json::npos;
}

bool ContextWriter::hasMember(std::string_view key) const { return findMember(key) != json::npos; }

bool ContextWriter::textMember(std::string_view key, std::string& raw) const {
  const size_t at = findMember(key);
  if (at == json::npos) return false;
  const std::string_view text(status_->context);
  const size_t end = json::skipString(text, at);
  if (end == json::npos) return false;
  // Drops both quotes: a string at offset 10 that ends before 15 has three characters, from 11.
  raw.assign(text.substr(at + 1, end - at - 2));
  return true;
}

ContextWriter ContextWriter::enterMember(std::string_view key) const {
  const size_t at = findMember(key);
  if (at == json::npos) return {};
  const std::string_view text(status_->context);
  if (text[at] != '{' && text[at] != '[') return {};
  const size_t end = json::skipValue(text, at);
  if (end == json::npos) return {};
  // Ends one before the value's end, at its closing bracket. Writes through the result do not
  // advance this writer's position, so this one should not be written through afterwards.
  ContextWriter inside(status_, 0, end - 1);
  inside.starts_ = starts_;
  inside.starts_.push_back(at);
  return inside;
}

}  // namespace zuerr
