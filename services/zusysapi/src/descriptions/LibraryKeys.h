// SPDX-License-Identifier: MIT
// The keys of a description file without which the library cannot list the
// device: it reads them for every device it lists and ends the whole open
// when one is absent, so the service leaves such a file out instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DeviceDescription.h"

namespace zusys {

// The first key the library needs that the description lacks, or nothing.
// Only a device the library would list (is_device 1, present 1, a non-zero
// product number) needs them; a "!fail" marker counts as given, since it is
// a deliberate switch.
std::optional<std::string> missingLibraryKey(const DeviceDescription& device);

// A value the library reads and refuses, ending every open that meets
// it: the chassis text of a listed PXI device, when it lacks "PXI" or
// gives chassis number 0.
struct RefusedValue {
  uint32_t property;
  std::string message;  // names the key and the value
};
std::optional<RefusedValue> refusedLibraryValue(const DeviceDescription& device);

// The product number of a device the library would list, or nothing.
std::optional<uint32_t> listedProduct(const DeviceDescription& device);

// The device name the library takes (alias, else name), when a plain text.
std::optional<std::u16string> listedName(const DeviceDescription& device);

}  // namespace zusys
