// SPDX-License-Identifier: MIT
// Arbitrary text as the traditional DAQ description file: the parser ends
// with a configuration or the first fault on a line of the text; a
// configuration's devices have distinct device numbers and header lines in
// order.
#include <cstdint>
#include <set>
#include <string>

#include "DescriptionParser.h"
#include "FuzzChecks.h"

using fuzzcheck::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int lines = fuzzcheck::lineCount(text);
  zuicfq::ParseError error;
  const auto configuration = zuicfq::parseDescription(text, error);
  if (!configuration) {
    check(!error.message.empty());
    check(error.line >= 1 && error.line <= lines);
    return 0;
  }
  std::set<uint32_t> numbers;
  int previous = 0;
  for (const zuicfq::Device& device : configuration->devices) {
    check(device.line > previous && device.line <= lines);
    previous = device.line;
    if (device.deviceNumber.present) check(numbers.insert(device.deviceNumber.value).second);
  }
  return 0;
}
