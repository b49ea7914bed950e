// SPDX-License-Identifier: MIT
#include "diagnosis/RegistrationFiles.h"

#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "Output.h"
#include "diagnosis/RootLayout.h"
#include "platform/RegularFile.h"
#include "platform/UnreadablePlace.h"
#include "platform/compareNoCase.h"
#include "platform/DirectoryListing.h"

namespace zucli {

namespace {

// The failure's own items are the first line, position, bad value and
// possible keywords of the parser's context; the enclosing constructs
// append further pairs after them.
ParseFailure parseFailure(int32_t code, const std::string& contextText) {
  ParseFailure failure;
  failure.code = code;
  // With exceptions off, text that is not JSON gives a discarded value, which is no object, so the
  // failure keeps just its code. validUtf8 comes first because the JSON parser rejects malformed
  // UTF-8.
  const auto context = nlohmann::json::parse(validUtf8(contextText), nullptr, false);
  if (!context.is_object()) return failure;
  const auto info = context.find("translator_info");
  if (info == context.end() || !info->contains("ordered_data")) return failure;
  // found marks that the first bad value was taken. expected marks that the search for its
  // keywords is over, whether or not any were stored.
  bool found = false, expected = false;
  for (const auto& item : (*info)["ordered_data"]) {
    if (!item.is_object() || !item.contains("usage") || !item.contains("value")) continue;
    const std::string usage = item["usage"].get<std::string>();
    const auto& value = item["value"];
    if (usage == "kUsageTypeLineNumber" && value.is_number()) failure.line = value.get<uint32_t>();
    if (usage == "kUsageTypePositionInLine" && value.is_number()) failure.column = value.get<uint32_t>();
    // The continue keeps this first bad value from reaching the last check of the loop, which
    // would end the keyword search at once.
    if (usage == "kUsageTypeBadValue" && value.is_string() && !found) {
      failure.found = value.get<std::string>();
      found = true;
      continue;
    }
    // Possible keywords belong to the bad value just before them; the
    // first bad value without them was a name or a number wanted.
    if (usage == "kUsageTypePossibleKeywords" && value.is_string() && !expected && found) {
      failure.expected = value.get<std::string>();
      expected = true;
    }
    // A second bad value closes the search: bad value "x", bad value "y", keywords "k" leaves
    // found as "x" and expected empty, since "k" belongs to "y".
    if (usage == "kUsageTypeBadValue" && found) expected = true;
  }
  return failure;
}

}  // namespace

std::vector<RegistrationFile> readRegistrationFiles() {
  std::vector<RegistrationFile> files;
  const std::string directory = registrationDirectory();
  int error = 0;
  const std::vector<zusysq::DirectoryEntry> entries = zusysq::listDirectory(directory, "*.mir", &error);
  // Checked before the loop, or a directory that cannot be listed would pass for one without
  // registration files.
  if (error != 0) throw zufile::UnreadablePlace(directory, error);
  for (const zusysq::DirectoryEntry& entry : entries) {
    // Added before the file is read, so an unreadable file still appears in the result. The
    // reference holds only until the next emplace_back, hence its use within this one pass.
    RegistrationFile& file = files.emplace_back();
    file.name = entry.name;
    // By its real name, as the library opens it.
    file.path = zusysq::entryPath(directory, entry.name);
    std::string text;
    zufile::Problem problem;
    if (!zusysq::readNativeRegularFile(file.path, text, problem)) {
      file.unreadable = problem.describe();
      continue;
    }
    // Says only that the text was read; a file that then fails to parse is readable and has a
    // failure too.
    file.readable = true;
    zuvarnok::inside::ParsedRegistration parsed = zuVarnokInternal_ListerInterface()->parseRegistration(text);
    if (parsed.failureCode != 0) {
      file.failure = parseFailure(parsed.failureCode, parsed.failureContext);
    } else {
      // Filled only after a clean parse, so callers can walk drivers without looking at failure
      // first.
      file.drivers = std::move(parsed.drivers);
    }
  }
  return files;
}

// The empty name is settled before the loop, so it matches even a block that declares no names.
// Other names match in any letter case.
bool namesDriver(const RegisteredDriver& driver, const std::string& name) {
  if (name.empty()) return true;
  for (const std::string& candidate : driver.namesToMatch) {
    if (zuhtl::compareNoCase(candidate.c_str(), name.c_str()) == 0) return true;
  }
  return false;
}

}  // namespace zucli

namespace zucli {

// Category names are compared exactly, letter case included. A product number listed by several
// records is returned several times, in file order, so the result suits lookups but not counting.
std::vector<uint32_t> registeredProducts(const std::vector<RegistrationFile>& files,
                                         const std::vector<std::string>& categories) {
  std::vector<uint32_t> products;
  for (const RegistrationFile& file : files) {
    for (const RegisteredDriver& driver : file.drivers) {
      for (const RegisteredProduct& product : driver.products) {
        for (const std::string& category : categories) {
          if (product.category == category) products.push_back(product.productNumber);
        }
      }
    }
  }
  return products;
}

// Keeps repeated numbers, as registeredProducts does.
std::vector<uint32_t> productsOfFoundDevices(const std::vector<RegistrationFile>& files) {
  std::vector<uint32_t> products;
  for (const RegistrationFile& file : files) {
    for (const RegisteredDriver& driver : file.drivers) {
      for (const RegisteredProduct& product : driver.products) {
        if (namesFoundDevices(product)) products.push_back(product.productNumber);
      }
    }
  }
  return products;
}

bool namesFoundDevices(const RegisteredProduct& product) {
  return product.category == "SystemAPI" || product.category == "Samplex";
}

std::string hexNumber(uint32_t number) {
  // The longest result, "0xFFFFFFFF", takes 11 bytes with its terminator, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", number);
  return text;
}

}  // namespace zucli
