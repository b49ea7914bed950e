// SPDX-License-Identifier: MIT
#include "AliasesFile.h"

#include <optional>

#include "WideText.h"

namespace zusys {

namespace {

// Turns alias text into two maps from device to alias, one keyed by PCI address and one by USB
// identity. Each value is split at its first blank into a kind and the rest, which is parsed into
// the map's key, so a repeated device is caught by its parsed identity and not by its spelling.
// The first problem met ends the parse and is returned with its line in place of a partial result.
std::string_view skipBlanks(std::string_view text) {
  const auto start = text.find_first_not_of(" \t");
  return start == std::string_view::npos ? std::string_view{} : text.substr(start);
}

bool hasControlCharacter(std::string_view text) {
  // The bytes are taken as unsigned because UTF-8 bytes from 0x80 up would be negative in a signed
  // char and count as below 0x20.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::optional<UsbIdentity> parseUsb(std::string_view text) {
  const auto end = text.find_first_of(" \t");
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view ids = text.substr(0, end);
  // All text after the blanks belongs to the serial, inner blanks included: "2c3d:7334 01 A1"
  // gives the serial "01 A1".
  const std::string_view serial = skipBlanks(text.substr(end));
  const auto colon = ids.find(':');
  if (colon == std::string_view::npos || serial.empty()) return std::nullopt;
  const auto vendor = parseHexId(ids.substr(0, colon));
  const auto product = parseHexId(ids.substr(colon + 1));
  if (!vendor || !product) return std::nullopt;
  return UsbIdentity{*vendor, *product, std::string(serial)};
}

}  // namespace

std::variant<Aliases, TextProblem> parseAliases(std::string_view text) {
  const KeyValueText lines = readKeyValueText(text, KeyForm::Text);
  if (lines.problem) return *lines.problem;
  Aliases aliases;
  std::map<std::string, int> deviceLines;
  for (const auto& entry : lines.entries) {
    // The UTF-16 conversion serves only as a validity test here; the alias is stored as its
    // original bytes.
    if (hasControlCharacter(entry.key) || !utf8ToUtf16(entry.key))
      return TextProblem{entry.line, "an alias must be UTF-8 text without control characters"};
    const std::string_view value = entry.value;
    const auto space = value.find_first_of(" \t");
    const std::string_view kind = value.substr(0, space);
    // A value of one word, such as "pci", has no blank, and substr would throw at npos, so the
    // rest is set to empty and the address parser decides.
    const std::string_view rest = space == std::string_view::npos ? "" : skipBlanks(value.substr(space));
    std::string device;
    bool added = false;
    if (kind == "pci") {
      const auto address = parsePciAddress(rest);
      if (!address)
        return TextProblem{entry.line, "'" + std::string(rest) +
                                           "' is not a PCI address such as 0000:03:00.0"};
      device = "pci " + formatPciAddress(*address);
      // emplace leaves an existing entry untouched and reports false, which the shared check below
      // turns into the duplicate problem.
      added = aliases.pci.emplace(*address, entry.key).second;
    } else if (kind == "usb") {
      auto usb = parseUsb(rest);
      if (!usb)
        return TextProblem{entry.line, "'" + std::string(rest) +
                                           "' is not a USB device such as 2c3d:7334 01A1C0DE "
                                           "(vendor:product serial)"};
      // This text must be built before the next line moves the identity, and its serial, into the
      // map.
      device = "usb " + formatHexId(usb->vendor) + ":" + formatHexId(usb->product) + " " + usb->serial;
      added = aliases.usb.emplace(std::move(*usb), entry.key).second;
    } else {
      return TextProblem{entry.line, "expected 'alias = pci <address>' or "
                                     "'alias = usb <vendor>:<product> <serial>'"};
    }
    if (!added)
      return TextProblem{entry.line, device + " has an alias already (line " +
                                         std::to_string(deviceLines[device]) + ")"};
    // Recorded only after a successful insertion, so a later duplicate finds the line of the first
    // alias under the same device text.
    deviceLines[device] = entry.line;
    aliases.lines[entry.key] = entry.line;
  }
  return aliases;
}

}  // namespace zusys
