// SPDX-License-Identifier: MIT
// Arbitrary text through the JSON scanner: scanning stays inside the text,
// a container's end is its closing bracket, members and elements found are
// valid values, and decoding never writes past length + 1 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zuxlator/JsonScanner.h"

namespace json = zuxlator::json;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void checkDecode(const char* start, size_t length) {
  std::string out(length + 1, '\x7f');
  char* end = json::decodeString(start, length, out.data());
  check(end >= out.data() && end <= out.data() + length);
  check(*end == '\0');
}

void walk(const std::string& text) {
  const char* begin = text.c_str();
  const char* limit = begin + text.size();
  json::ValueInfo info;
  const char* end = json::valueType(begin, info);
  if (end == nullptr) {
    check(info.type == json::kInvalid);
    return;
  }
  check(end > begin && end <= limit);
  check(info.type >= json::kNull && info.type <= json::kObject);
  if (info.type == json::kString) {
    check(info.start + info.extent < end);
    checkDecode(info.start, info.extent);
  }
  if (info.type == json::kObject || info.type == json::kArray) {
    const char* close = json::containerEnd(info.start);
    check(close == end - 1);
  }
  if (info.type == json::kArray) {
    size_t count = 0;
    for (const char* element = json::firstElement(begin); element != nullptr; ++count) {
      check(element > begin && element < end);
      json::ValueInfo item;
      const char* after = json::scanValue(element, item);
      check(after != nullptr && after <= end);
      element = json::nextElement(after);
      check(count <= text.size());
    }
  }
  json::getInt(begin, 0, nullptr);
  size_t length = 0;
  json::getString(begin, "", &length, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A first line, when present, is a member name to look for.
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string name = newline == std::string::npos ? "translator" : input.substr(0, newline);
  const std::string text = newline == std::string::npos ? input : input.substr(newline + 1);
  const std::string terminated(text.c_str());  // a byte 0 ends the text

  walk(terminated);
  checkDecode(terminated.data(), terminated.size());
  if (const char* member = json::findMember(terminated.c_str(), name.c_str()); member != nullptr) {
    check(member > terminated.c_str() && member <= terminated.c_str() + terminated.size());
    walk(member);
  }
  return 0;
}
