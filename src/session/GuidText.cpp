// SPDX-License-Identifier: MIT
#include "session/GuidText.h"

#include <cstdio>

namespace zuvarnok {

std::string guidText(const ZuSysGuid& guid) {
  char text[40];
  const uint8_t* d = guid.data4;
  std::snprintf(text, sizeof text, "{%08X-%04hX-%04hX-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1,
                guid.data2, guid.data3, d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  return text;
}

bool isNullGuid(const ZuSysGuid& guid) { return guid == ZuSysGuid{}; }

}  // namespace zuvarnok
