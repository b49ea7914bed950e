// SPDX-License-Identifier: MIT
#pragma once
// Each registration file of the root parsed on its own with the library's
// parser (through its lister interface), so a broken file is named with its line and position and the
// good ones still tell what they declare.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "api/ListerInterface.h"

namespace zucli {

using RegisteredProduct = zuvarnok::inside::RegisteredProduct;
using RegisteredDriver = zuvarnok::inside::RegisteredDriver;

struct ParseFailure {
  int32_t code = 0;
  uint32_t line = 0, column = 0;
  std::string found;     // the text at that place
  std::string expected;  // "" where a name or a number was wanted
};

struct RegistrationFile {
  std::string name;  // in the registration directory
  std::string path;  // native
  bool readable = false;
  std::string unreadable;  // why it could not be read
  std::optional<ParseFailure> failure;
  std::vector<RegisteredDriver> drivers;  // empty after a failure
};

// Every "*.mir" of the registration directory, in the library's order; a
// directory that is there but cannot be listed throws zufile::UnreadablePlace.
std::vector<RegistrationFile> readRegistrationFiles();

// Whether a block answers to the driver name ("" answers every block).
bool namesDriver(const RegisteredDriver& driver, const std::string& name);

}  // namespace zucli

namespace zucli {

// The product numbers that some well-formed registration lists, of the
// given categories ("Samplex", "SystemAPI", "TraditionalDAQ").
std::vector<uint32_t> registeredProducts(const std::vector<RegistrationFile>& files,
                                         const std::vector<std::string>& categories);

// The product numbers under which a session lists a device the system
// configuration service finds, as the library matches it: in the SystemAPI
// records, then in the Samplex ones, whatever expert found the device and
// whatever experts a registration names (they are only handed to the
// service, which asks every expert it offers).
std::vector<uint32_t> productsOfFoundDevices(const std::vector<RegistrationFile>& files);
// Whether a record is of a category under which such a device is listed.
bool namesFoundDevices(const RegisteredProduct& product);

// "0x1A1", as registration files write product numbers.
std::string hexNumber(uint32_t number);

}  // namespace zucli
