// SPDX-License-Identifier: MIT
#pragma once
// What a USB device's record holds besides its attributes, so that it can
// be named the way a VISA user opens it.
#include <cstdint>

namespace zuvarnok {

struct UsbResourceIds {
  static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
  uint32_t vendor = kUnknown;
  uint32_t product = kUnknown;
  bool testAndMeasurement = false;  // one of its interfaces is USBTMC
};

}  // namespace zuvarnok
