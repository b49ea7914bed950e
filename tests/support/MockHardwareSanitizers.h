// SPDX-License-Identifier: MIT
#pragma once
// What the sanitizers are told in programs over umockdev's test bed; why,
// in MockHardwareRuntime.cpp. A program started from such a test gets the
// same through its environment.
namespace zutest {

inline constexpr const char* kMockHardwareAsanOptions = "verify_asan_link_order=0";
inline constexpr const char* kMockHardwareLeaks =
    "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libumockdev\n";
inline constexpr const char* kMockHardwareRaces =
    "race:libumockdev-preload.so\nrace:libumockdev.so\nrace:libglib-2.0.so\n"
    "race:libgobject-2.0.so\nrace:libudev.so.1\n"
    // umockdev's preload opens files with the real open, past
    // ThreadSanitizer's interceptor, so a descriptor number the service's
    // watcher thread reads (the fingerprint's sysfs files, hardware.ini read
    // again when the settings change) and another thread later gets looks
    // like one object.
    "race:SysfsDevices\nrace:HardwareMonitor::configChanged\n";

}  // namespace zutest
