// SPDX-License-Identifier: MIT
#include "DescriptionParser.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>

#include "Text.h"

namespace zuicfq {

namespace {

// Turns a description text into a Configuration in one pass over its lines, then checks the device
// numbers across the whole result. parseDescription makes one Parser per call; run cuts the text
// into lines, and parseLine hands each one to the section header code or to the key handler of the
// section now open. A [device] header appends a device, and the keys below it go to that last one.
// A fault goes through fail, which records line and message, and the first one ends the run with
// no Configuration.
struct U32Key {
  const char* name;
  Setting<uint32_t> Device::*member;
};

// Names must be in the form normalizeKey gives, lower case with underscores, because
// parseDeviceKey compares them after normalizing. A row here is enough for a key to take numbers
// and the fail switch.
constexpr U32Key kU32Keys[] = {
    {"device_number", &Device::deviceNumber}, {"product_type", &Device::productType},
    {"serial", &Device::serial},              {"slot", &Device::slot},
    {"bus", &Device::bus},                    {"socket", &Device::socket},
    {"selected", &Device::selected},          {"number_key", &Device::numberKey},
};

constexpr std::string_view kFailSwitch = "!fail";

// "Product Type", "product-type" and "product_type" name one key.
std::string normalizeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == ' ' || c == '-') c = '_';
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    out += c;
  }
  return out;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

class Parser {
 public:
  explicit Parser(ParseError& error) : error_(error) {}

  std::optional<Configuration> run(std::string_view text) {
    // trim does not remove a UTF-8 byte order mark, so without this a first line "[device]" would
    // not start with '['.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // The bound is inclusive and npos is clamped to the size, so the last line needs no newline.
    // "a\n" has size 2: start 0 gives "a", start 2 gives an empty line, and start 3 ends the loop.
    for (size_t start = 0; start <= text.size();) {
      ++line_;
      const size_t end = std::min(text.find('\n', start), text.size());
      if (!parseLine(trim(text.substr(start, end - start)))) return std::nullopt;
      start = end + 1;
    }
    if (!checkDeviceNumbers()) return std::nullopt;
    // This moves the result out, so a Parser is good for one run.
    return std::move(config_);
  }

 private:
  enum class Section { None, Device, Fail };

  bool fail(std::string message) {
    error_.line = line_;
    error_.message = std::move(message);
    return false;
  }

  // Expects a trimmed line. A '#' or ';' starts a comment only at the front; after a value it
  // belongs to the value.
  bool parseLine(std::string_view line) {
    if (line.empty() || line.front() == '#' || line.front() == ';') return true;
    if (line.front() == '[') return parseSectionHeader(line);
    // Only the first '=' splits, so "model = A=B" gives the value "A=B".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return fail("expected 'key = value' or a [section], got " + quoted(line));
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    if (key.empty()) return fail("a key is missing before '='");
    switch (section_) {
      // back() needs a device to exist; it does, because the Device section is entered only where
      // one is appended.
      case Section::Device: return parseDeviceKey(config_.devices.back(), key, value);
      case Section::Fail: return parseFailKey(key, value);
      case Section::None: break;
    }
    return fail(quoted(key) + " comes before any [device] or [fail] section");
  }

  bool parseSectionHeader(std::string_view line) {
    // A lone "[" fails here, so the line has at least two characters when size() - 2 is taken
    // below.
    if (line.back() != ']') return fail("a section header must end with ']'");
    const std::string_view name = trim(line.substr(1, line.size() - 2));
    if (equalsNoCase(name, "device")) {
      section_ = Section::Device;
      config_.devices.emplace_back().line = line_;
      // Repeated keys are refused per device, so each header starts with an empty set.
      seen_.clear();
      return true;
    }
    if (equalsNoCase(name, "fail")) {
      section_ = Section::Fail;
      return true;
    }
    return fail("unknown section [" + std::string(name) + "]; expected [device] or [fail]");
  }

  // A failure code: any non-zero 32-bit number.
  bool parseCode(std::string_view text, std::string_view what, int32_t& code) {
    const auto value = parseU32(text);
    if (!value || *value == 0)
      return fail(std::string(what) + " needs a non-zero 32-bit failure code, got " + quoted(text));
    // "-1" parses to 0xFFFFFFFF and becomes the code -1 again here.
    code = static_cast<int32_t>(*value);
    return true;
  }

  bool parseFailKey(std::string_view key, std::string_view value) {
    // The index doubles as the Entry value, so failCodes must follow the order of that enum. Names
    // match without regard to case, but blanks and dashes are not folded as in device keys.
    for (size_t i = 0; i < config_.failCodes.size(); ++i) {
      if (!equalsNoCase(key, entryName(static_cast<Entry>(i)))) continue;
      // Zero stands for "not set", which works because parseCode refuses a zero code.
      if (config_.failCodes[i] != 0) return fail(quoted(key) + " is set twice in [fail]");
      return parseCode(value, quoted(key), config_.failCodes[i]);
    }
    return fail("unknown entry point " + quoted(key) + " in [fail]");
  }

  // "!fail <code>" in place of a value; returns false when value is no switch.
  bool isFailSwitch(std::string_view value, std::string_view& codeText) const {
    // Case matters here. "!fail 5" gives the code text "5", while a bare "!fail" gives an empty
    // one that parseCode then refuses.
    if (value.substr(0, kFailSwitch.size()) != kFailSwitch) return false;
    const std::string_view rest = value.substr(kFailSwitch.size());
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\t') return false;  // "!failsafe" is a text
    codeText = trim(rest);
    return true;
  }

  template <class T>
  bool parseSetting(Setting<T>& setting, std::string_view key, std::string_view value) {
    std::string_view codeText;
    // This path leaves present untouched, as a switch supplies a code and no value.
    if (isFailSwitch(value, codeText)) return parseCode(codeText, quoted(key), setting.failCode);
    if constexpr (std::is_same_v<T, std::string>) {
      setting.value = std::string(value);
    } else {
      const auto number = parseU32(value);
      if (!number) return fail(quoted(key) + " needs a 32-bit number, got " + quoted(value));
      setting.value = *number;
    }
    setting.present = true;
    return true;
  }

  bool parseDeviceKey(Device& device, std::string_view key, std::string_view value) {
    const std::string name = normalizeKey(key);
    // The normalized name is stored, so "Product Type" after "product_type" counts as a repeat.
    if (!seen_.insert(name).second) return fail(quoted(key) + " is set twice in this [device]");
    for (const auto& entry : kU32Keys)
      if (name == entry.name) return parseSetting(device.*entry.member, key, value);
    if (name == "model") return parseSetting(device.model, key, value);
    if (name == "object") {
      std::string_view codeText;
      if (!isFailSwitch(value, codeText)) return fail("'object' takes only '!fail <code>'");
      return parseCode(codeText, "'object'", device.objectFailCode);
    }
    return fail("unknown key " + quoted(key) + " in [device]");
  }

  // Device numbers name devices (CfqGetDevice), so they must be unique.
  bool checkDeviceNumbers() {
    std::map<uint32_t, int> firstLine;
    for (const Device& device : config_.devices) {
      if (!device.deviceNumber.present) continue;
      const auto [it, added] = firstLine.emplace(device.deviceNumber.value, device.line);
      if (added) continue;
      line_ = device.line;
      return fail("device number " + std::to_string(it->first) + " is already used by the [device] at line " +
                  std::to_string(it->second));
    }
    return true;
  }

  ParseError& error_;
  Configuration config_;
  Section section_ = Section::None;
  std::set<std::string> seen_;  // keys of the current [device]
  int line_ = 0;
};

}  // namespace

// error is written only on failure; on success it keeps what the caller had in it.
std::optional<Configuration> parseDescription(std::string_view text, ParseError& error) {
  return Parser(error).run(text);
}

}  // namespace zuicfq
