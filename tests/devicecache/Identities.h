// SPDX-License-Identifier: MIT
#pragma once
// Identities shared by the tests and the helper process:
// "k<key>", "g<n>" (a GUID made from n), "l<bus>.<socket>.<function>".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zuslid/DeviceManagement.h"

namespace zutest {

inline ZuSysGuid guidOf(uint32_t n) {
  ZuSysGuid guid{n, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, static_cast<uint8_t>(n)}};
  return guid;
}

inline uint32_t numberOf(const std::string& identity, zuerr::Status& status) {
  const char* rest = identity.c_str() + 1;
  switch (identity.at(0)) {
    case 'k': return zuslid::DeviceManagement::getDeviceNumberByKey(std::strtoul(rest, nullptr, 10), status);
    case 'g': return zuslid::DeviceManagement::getDeviceNumberByGuid(guidOf(std::strtoul(rest, nullptr, 10)), status);
    default: {
      unsigned bus = 0, socket = 0, function = 0;
      std::sscanf(rest, "%u.%u.%u", &bus, &socket, &function);
      return zuslid::DeviceManagement::getDeviceNumberByLocation(bus, socket, function, status);
    }
  }
}

}  // namespace zutest
