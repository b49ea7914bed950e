// SPDX-License-Identifier: MIT
#include "Configuration.h"

namespace zuicfq {

// Uses the Entry value as an index, so kNames must keep the enum's order; the assertion checks
// only the count. Entry::Count itself has no name.
const char* entryName(Entry entry) {
  static const char* const kNames[] = {
      "CfqGetCurrentConfiguration", "CfqDestroy", "CfqGetDevice", "CfqGetObject",
      "CfqGetU32Attrib", "CfqGetCStringAttrib", "CfqGetDeviceNumber", "CfqGetDevices"};
  static_assert(sizeof kNames / sizeof kNames[0] == static_cast<size_t>(Entry::Count));
  return kNames[static_cast<size_t>(entry)];
}

}  // namespace zuicfq
