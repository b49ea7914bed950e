// SPDX-License-Identifier: MIT
// Run by the benchmarks in a fresh process: `FirstOpenProbe installed|supported
// DRIVER OPENS` opens and closes a session OPENS times and prints the seconds
// of the first open and close and of the second (-1 with one open), the heap
// the process holds with the first session open and after it is closed, and
// the number of devices. The heap counts from process start.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zuVarnok.h"

namespace {

size_t heapNow() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

struct Open {
  double seconds = -1;
  size_t heapOpen = 0;
  size_t heapClosed = 0;
  ViInt32 count = 0;
};

Open openAndClose(bool supported, const char* driver) {
  Open open;
  const auto start = std::chrono::steady_clock::now();
  ViSession session = 0;
  const ViStatus status = supported ? zuVarnok_OpenSupportedDevicesSession(driver, &session, &open.count)
                                    : zuVarnok_OpenInstalledDevicesSession(driver, &session, &open.count);
  if (status != 0 || open.count == 0) return open;
  const auto opened = std::chrono::steady_clock::now();
  open.heapOpen = heapNow();
  const auto measured = std::chrono::steady_clock::now();
  zuVarnok_CloseInstalledDevicesSession(session);
  const auto end = std::chrono::steady_clock::now();
  open.heapClosed = heapNow();
  // The heap measurement itself is left out of the time.
  open.seconds = std::chrono::duration<double>((opened - start) + (end - measured)).count();
  return open;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: FirstOpenProbe installed|supported DRIVER OPENS\n");
    return 2;
  }
  const bool supported = std::strcmp(argv[1], "supported") == 0;
  const int opens = std::atoi(argv[3]);
  const Open first = openAndClose(supported, argv[2]);
  if (first.seconds < 0) return 1;
  double later = -1;
  for (int i = 1; i < opens; ++i) {
    const Open next = openAndClose(supported, argv[2]);
    if (next.seconds < 0 || next.count != first.count) return 1;
    if (i == 1) later = next.seconds;
  }
  std::printf("%.9f %.9f %zu %zu %d\n", first.seconds, later, first.heapOpen, first.heapClosed,
              static_cast<int>(first.count));
  return 0;
}
