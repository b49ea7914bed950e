// SPDX-License-Identifier: MIT
// Linked into every program of mocked-hardware tests.
//
// umockdev's preload library has to come first in LD_PRELOAD, and it sits
// before the sanitizer runtimes, which the program loads as its own
// dependencies. AddressSanitizer refuses to start that way unless told not
// to check the order; it then works, since the preload library only passes
// calls on. LeakSanitizer would report what GLib and umockdev keep for the
// life of the process (type registrations, the test bed's caches), which no
// test can free. ThreadSanitizer sees neither the descriptors the preload
// library opens by itself (a descriptor number one thread reuses after
// another closed it then looks like a race) nor how GLib synchronises the
// test bed's worker thread (with futexes of its own); and libudev sets up
// the random seed of its hash tables on first use without a lock, which the
// service guards against with a lock of its own but the test bed, using
// libudev on the test's thread, does not (each table copies the seed it saw,
// so that race is harmless). Reports of races inside these libraries are
// suppressed, nothing else. So every build, plain, ASan and TSan, runs these
// tests; none skips them.
#include "support/MockHardwareSanitizers.h"

extern "C" {

__attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return zutest::kMockHardwareAsanOptions;
}

__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return zutest::kMockHardwareLeaks;
}

__attribute__((visibility("default"), used)) const char* __tsan_default_suppressions() {
  return zutest::kMockHardwareRaces;
}

}
