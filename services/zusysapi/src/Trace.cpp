// SPDX-License-Identifier: MIT
#include "Trace.h"

#include <cstdio>
#include <string>

namespace zusys {

// Builds the whole line first, so that a single fputs call hands it to stderr.
void traceLine(std::string_view message) {
  std::string line = "zusysapi: ";
  line.append(message);
  line.push_back('\n');
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace zusys
