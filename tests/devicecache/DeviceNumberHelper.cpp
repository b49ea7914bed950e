// SPDX-License-Identifier: MIT
// Prints "<identity>=<number>" for each identity identity given, in order.
#include <cstdio>
#include <string>

#include "Identities.h"

int main(int argc, char** argv) {
  int exitCode = 0;
  for (int i = 1; i < argc; ++i) {
    zuerr::Status status;
    const uint32_t number = zutest::numberOf(argv[i], status);
    std::printf("%s=%u\n", argv[i], number);
    if (number == 0) exitCode = 1;
  }
  return exitCode;
}
