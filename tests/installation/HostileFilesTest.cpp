// SPDX-License-Identifier: MIT
// Whatever is found under the name of a file that an installed-devices open
// reads (a FIFO, a link to a device, a giant), the open ends with a status
// code and never waits on it: registration files, driver version files, the
// service's switch file and description files, the query library's
// description file. Each case runs in a process of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/ChildProcess.h"
#include "support/OddFiles.h"
#include "sysapi/InstalledSession.h"
#include "sysapi/SysApiRoot.h"
#include "zuVarnok.h"

namespace {

namespace fs = std::filesystem;

// A second registration for driver dmm with a traditional DAQ product, and
// one such device: a sound root lists two devices.
constexpr const char* kDaqRegistration =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmmDaq)"
    " (products ((TraditionalDAQDevices (0x77 Daq-77))))))\n";
constexpr const char* kDaqDevices =
    "[device]\ndevice_number = 1\nproduct_type = 119\nmodel = Daq-77\nserial = 0x1234\nslot = 4\n"
    "bus = 5\nsocket = 6\nselected = 1\nnumber_key = 4097\n";

void soundRoot(const zutest::SysApiRoot& root) {
  root.registration("daq", kDaqRegistration);
  root.write("system/zuicfq32/devices.ini", kDaqDevices);
  root.device("pxi", zutest::pxiDevice());
}

using Odd = std::function<void(const fs::path&)>;

const Odd kFifo = [](const fs::path& at) { zutest::makeFifo(at); };
const Odd kLarge = [](const fs::path& at) { zutest::makeLargeFile(at); };
const Odd kEndlessDevice = [](const fs::path& at) {
  fs::create_directories(at.parent_path());
  fs::create_symlink("/dev/zero", at);
};

struct Case {
  const char* what;
  const char* file;  // below the root
  const Odd& make;
  ViStatus open;           // the open's status
  ViInt32 devices;         // and device count when it opens
  ViStatus versionRead;    // reading the driver version of the last device
};

constexpr ViStatus kUnreadableRegistration = -250276;
constexpr ViStatus kVersionNotSet = -250204;

TEST(HostileFiles, NoOpenWaitsOnWhatItFindsBelowTheRoot) {
  const char* const registration = "system/shared/zuVarnok/zz.mir";
  const char* const version = "system/shared/zuVarnok/version/dmm.txt";
  const char* const switches = "system/zusysapi/service.ini";
  const char* const description = "system/zusysapi/devices/zz.ini";
  const char* const daqDescription = "system/zuicfq32/devices.ini";
  const Case cases[] = {
      {"registration file as FIFO", registration, kFifo, kUnreadableRegistration, 0, 0},
      {"registration file of 17 MiB", registration, kLarge, kUnreadableRegistration, 0, 0},
      {"registration file as link to /dev/zero", registration, kEndlessDevice, kUnreadableRegistration, 0, 0},
      {"version file as FIFO", version, kFifo, 0, 2, kVersionNotSet},
      {"version file as link to /dev/zero", version, kEndlessDevice, 0, 2, kVersionNotSet},
      {"version file of 17 MiB", version, kLarge, 0, 2, kVersionNotSet},
      // The service ignores an unusable switch file and skips such a description.
      {"service.ini as FIFO", switches, kFifo, 0, 2, 0},
      {"service.ini as link to /dev/zero", switches, kEndlessDevice, 0, 2, 0},
      {"service.ini of 17 MiB", switches, kLarge, 0, 2, 0},
      {"description file as FIFO", description, kFifo, 0, 2, 0},
      {"description file as link to /dev/zero", description, kEndlessDevice, 0, 2, 0},
      {"description file of 17 MiB", description, kLarge, 0, 2, 0},
      // The query library fails; the traditional DAQ factory lists nothing.
      {"DAQ description as FIFO", daqDescription, kFifo, 0, 1, 0},
      {"DAQ description as link to /dev/zero", daqDescription, kEndlessDevice, 0, 1, 0},
      {"DAQ description of 17 MiB", daqDescription, kLarge, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zutest::SysApiRoot root;
    soundRoot(root);
    fs::remove(root / c.file);
    c.make(root / c.file);
    const zutest::ChildEnd end = zutest::runInChild([&](std::string& report) {
      ViSession handle = 0;
      ViInt32 count = -1;
      const ViStatus opened = zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count);
      report = "open " + std::to_string(opened) + ", count " + std::to_string(count);
      if (opened != c.open) return 1;
      if (opened != 0) return 0;
      char text[256] = {};
      const ViStatus read = zuVarnok_GetInstalledDeviceAttributeViString(
          handle, count - 1, ZUVARNOK_ATTR_DRIVER_VERSION, sizeof text, text);
      report += ", version read " + std::to_string(read);
      zuVarnok_CloseInstalledDevicesSession(handle);
      return count == c.devices && read == c.versionRead ? 0 : 1;
    });
    EXPECT_TRUE(end.succeeded()) << end.describe();
  }
}

// The same root without anything odd, so that the cases above differ from
// it only by the one file.
TEST(HostileFiles, TheSoundRootListsBothDevices) {
  zutest::SysApiRoot root;
  soundRoot(root);
  zutest::InstalledSession session;
  ASSERT_EQ(session.status, 0);
  EXPECT_EQ(session.count, 2);
  EXPECT_EQ(session.text(1, ZUVARNOK_ATTR_DRIVER_VERSION), "1.2.3");
}

}  // namespace
