// SPDX-License-Identifier: MIT
// Arbitrary bytes as two or three texts for the one case-insensitive
// comparison: it reads nothing past the texts, is reflexive and
// antisymmetric, orders three texts transitively, and the terminated and
// the bounded forms agree where no byte 0 is inside.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/compareNoCase.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

int32_t compare(const std::string& a, const std::string& b) {
  return zuhtl::compareNoCase(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts separated by byte 0xFF 0x00 (which no UTF-8 text holds).
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::string parts[3];
  size_t part = 0;
  for (size_t i = 0; i < input.size(); ++i) {
    if (part < 2 && input[i] == '\xFF' && i + 1 < input.size() && input[i + 1] == '\0') {
      ++part;
      ++i;
      continue;
    }
    parts[part].push_back(input[i]);
  }
  const std::string& a = parts[0];
  const std::string& b = parts[1];
  const std::string& c = parts[2];

  const int32_t ab = compare(a, b);
  check(ab >= -1 && ab <= 1);
  check(compare(a, a) == 0);
  check(compare(b, a) == -ab);
  const int32_t bc = compare(b, c);
  const int32_t ac = compare(a, c);
  if (ab <= 0 && bc <= 0) check(ac <= 0);
  if (ab == 0 && bc == 0) check(ac == 0);
  if (a.find('\0') == std::string::npos && b.find('\0') == std::string::npos) {
    check(zuhtl::compareNoCase(a.c_str(), b.c_str()) == ab);
  }
  return 0;
}
