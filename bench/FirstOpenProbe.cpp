// Run by FirstOpenBench in a fresh process: times the first installed open
// and close of the process, then a later one, and prints both in seconds.
#include <chrono>
#include <cstdio>

#include "zuVarnok.h"

namespace {

double openAndCloseSeconds() {
  const auto start = std::chrono::steady_clock::now();
  ViSession session = 0;
  ViInt32 count = 0;
  if (zuVarnok_OpenInstalledDevicesSession("benchDmm", &session, &count) != 0 || count == 0) return -1;
  zuVarnok_CloseInstalledDevicesSession(session);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  const double first = openAndCloseSeconds();
  const double later = openAndCloseSeconds();
  if (first < 0 || later < 0) return 1;
  std::printf("%.9f %.9f\n", first, later);
  return 0;
}
