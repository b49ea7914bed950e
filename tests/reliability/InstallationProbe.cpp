// SPDX-License-Identifier: MIT
// An installed open, printed for the bad-input matrix, then another once
// the test has repaired the installation: it runs in a folder of its own
// holding only the service libraries a case gives it, which it finds
// beside itself. Prints the first open's status and count, its
// description and a line "end"; waits for a byte on standard input (the
// repair is done); prints the second open's status and count.
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "zuVarnok.h"

int main() {
  std::vector<char> text(256 * 1024);
  ViSession handle = 0;
  ViInt32 count = -1;
  const ViStatus first = zuVarnok_OpenInstalledDevicesSession_Wirebench(
      "dmm", &handle, &count, static_cast<ViInt32>(text.size()), text.data());
  std::printf("%d %d\n%s\nend\n", first, count, first == 0 ? "" : text.data());
  std::fflush(stdout);
  if (first == 0) zuVarnok_CloseInstalledDevicesSession(handle);
  char repaired;
  if (::read(STDIN_FILENO, &repaired, 1) != 1) return 1;
  const ViStatus second = zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count);
  std::printf("%d %d\n", second, count);
  if (second == 0) zuVarnok_CloseInstalledDevicesSession(handle);
  return 0;
}
