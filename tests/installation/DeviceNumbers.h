// SPDX-License-Identifier: MIT
#pragma once
// An installed-devices open as a user of the library sees it: the device
// numbers of driver dmm's devices, or the failure with its text.
#include <string>
#include <vector>

#include "zuVarnok.h"

namespace zutest {

struct Listing {
  ViStatus status = 0;
  std::vector<ViInt32> numbers;  // attribute 16 of each device
  std::string errorText;         // the failure's description

  std::string describe() const {
    std::string text = "status " + std::to_string(status) + ", numbers";
    for (const ViInt32 number : numbers) text += " " + std::to_string(number);
    return errorText.empty() ? text : text + ": " + errorText;
  }
};

inline Listing listDeviceNumbers(const char* driver = "dmm") {
  Listing listing;
  ViSession handle = 0;
  ViInt32 count = 0;
  char errorText[4096] = {};
  listing.status = zuVarnok_OpenInstalledDevicesSession_Wirebench(driver, &handle, &count, sizeof errorText, errorText);
  listing.errorText = errorText;
  if (listing.status != 0) return listing;
  for (ViInt32 i = 0; i < count; ++i) {
    ViInt32 number = 0;
    const ViStatus read = zuVarnok_GetInstalledDeviceAttributeViInt32(handle, i, ZUVARNOK_ATTR_DEVICE_NUMBER, &number);
    listing.numbers.push_back(read == 0 ? number : read);
  }
  zuVarnok_CloseInstalledDevicesSession(handle);
  return listing;
}

}  // namespace zutest
