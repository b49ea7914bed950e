// SPDX-License-Identifier: MIT
#include "PciPath.h"

namespace zusys {

namespace {

// The parts are views into path, so they last only as long as its text. Empty parts are dropped:
// "/devices//pci0000:00/" gives "devices" and "pci0000:00".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// "dd.f" below a bridge.
std::optional<std::pair<uint8_t, uint8_t>> parseStep(std::string_view text) {
  if (text.size() != 4 || text[2] != '.') return std::nullopt;
  // The "00:" is a placeholder bus that completes the short form: "1c.0" is parsed as "00:1c.0",
  // and only device 0x1c and function 0 are kept.
  const auto address = parsePciAddress("00:" + std::string(text));
  if (!address) return std::nullopt;
  return std::pair{address->device, address->function};
}

}  // namespace

std::optional<PciPath> parsePciPath(std::string_view text) {
  for (std::string_view prefix : {"/sys/devices/", "/devices/"})
    if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
  std::vector<std::string_view> parts = components(text);
  // The host bridge folder ("pci0000:00") is not a function of its own.
  if (!parts.empty() && parts.front().substr(0, 3) == "pci" && parts.size() > 1)
    parts.erase(parts.begin());
  if (parts.empty()) return std::nullopt;
  const auto root = parsePciFunctionName(parts.front());
  if (!root) return std::nullopt;
  PciPath path{*root, {}};
  for (size_t i = 1; i < parts.size(); ++i) {
    // The full form is tried first and loses its domain and bus: "0000:00:1c.0/0000:05:00.0" and
    // "0000:00:1c.0/00.0" both give the root 0000:00:1c.0 and one step {0, 0}. A component in
    // neither form rejects the whole path.
    if (const auto full = parsePciFunctionName(parts[i])) {
      path.steps.emplace_back(full->device, full->function);
    } else if (const auto step = parseStep(parts[i])) {
      path.steps.push_back(*step);
    } else {
      return std::nullopt;
    }
  }
  return path;
}

std::vector<PciAddress> pciChain(std::string_view devpath) {
  std::vector<PciAddress> chain;
  for (std::string_view part : components(devpath)) {
    const auto address = parsePciFunctionName(part);
    // Leading parts such as "devices" and "pci0000:00" meet an empty chain and are passed over. A
    // later part that is no PCI function empties it, so a path ending in "0000:00:14.0/usb1" gives
    // no chain.
    if (address)
      chain.push_back(*address);
    else if (!chain.empty())
      chain.clear();  // a PCI function below something that is not PCI starts afresh
  }
  return chain;
}

// A length below chain.size() gives the path of a bridge above the device, and 1 gives the root
// without steps. The length must not exceed chain.size(), as nothing here checks it.
PciPath pathOf(const std::vector<PciAddress>& chain, size_t length) {
  PciPath path{chain.front(), {}};
  for (size_t i = 1; i < length; ++i) path.steps.emplace_back(chain[i].device, chain[i].function);
  return path;
}

}  // namespace zusys
