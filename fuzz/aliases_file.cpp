// SPDX-License-Identifier: MIT
// Arbitrary text as the aliases file: aliases or a problem on a line of the
// text; no alias names two devices.
#include <cstdint>
#include <set>
#include <string>
#include <variant>

#include "AliasesFile.h"
#include "FuzzChecks.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto parsed = zusys::parseAliases(text);
  const zusys::Aliases* result = fuzzcheck::resultOf(parsed, text);
  if (result == nullptr) return 0;
  const zusys::Aliases& aliases = *result;
  std::set<std::string> names;
  for (const auto& [device, alias] : aliases.pci) check(!alias.empty() && names.insert(alias).second);
  for (const auto& [device, alias] : aliases.usb) check(!alias.empty() && names.insert(alias).second);
  return 0;
}
