// SPDX-License-Identifier: MIT
#pragma once
// The installations the reliability tests run on: one with every source of
// devices for driver "dmm", and a broken one whose registration file fails
// to parse, with an explanation file that describes that failure.
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "support/TempRoot.h"

namespace reliability {

// Samplex, traditional DAQ and system API products of one driver.
inline constexpr const char* kRegistration =
    "(driverRegistration ((version 1) (namesToMatch (dmm)) (specificDriver dmmDrv)"
    " (iviClass IviDmm) (driverName dmm)"
    " (products ((SamplexDevices (0x1A1 Model-100))"
    " (TraditionalDAQDevices (0x24C PXI-K40))"
    " (SystemAPIDevices (experts (exampleExpert) 0x2B0 Model-300))))))\n";

// A Samplex device with a GUID (numbered by it) and a system API device
// without one (numbered by its PXI location).
inline constexpr const char* kSamplexDevice =
    "expert = samplex\nis_device = 1\npresent = 1\nproduct_id = 0x1A1\n"
    "guid = {6F1C2A10-3B4D-4E5F-8A9B-0C1D2E3F4A51}\nalias = DMM1\nname = PXI1Slot3\n"
    "model = Model-100\nserial_number = 01A1C0DE\nbus_type = 1\nchassis = PXI1\nslot = 3\n"
    "bus_number = 2\nsocket_number = 13\nfunction_number = 4\nextra_value_1 = 7\nextra_value_2 = -2\n";
inline constexpr const char* kSystemApiDevice =
    "expert = exampleExpert\nis_device = 1\npresent = 1\nproduct_id = 0x2B0\nalias = DMM3\n"
    "name = PXI1Slot5\nmodel = Model-300\nserial_number = 02B0C0DE\nbus_type = 1\nchassis = PXI1\n"
    "slot = 5\nbus_number = 3\nsocket_number = 15\nfunction_number = 0\n";
inline constexpr const char* kDaqDevices =
    "[device]\ndevice_number = 1\nproduct_type = 588\nmodel = PXI-K40\nserial = 0x01A2B3C4\n"
    "slot = 4\nbus = 6\nsocket = 11\nselected = 1\nnumber_key = 0x05880001\n";

// The broken installation's registration text fails with this code, which
// the library's own table does not describe: its text comes from the file.
inline constexpr int32_t kBrokenCode = -1074097855;
inline constexpr const char* kBrokenExplanation = "The registration file is not well formed (explained).";

using Root = zutest::TempRoot;

// Points ZU_RT_ROOT at the root; with two roots alive, the last one made
// holds it otherwise.
inline void use(const Root& root) { ::setenv("ZU_RT_ROOT", root.path().c_str(), 1); }

inline void writeEverySource(const Root& root) {
  root.write("system/shared/zuVarnok/dmm.mir", kRegistration);
  root.write("system/shared/zuVarnok/version/dmm.txt", "1.2.3");
  root.write("system/zusysapi/devices/dmm1.ini", kSamplexDevice);
  root.write("system/zusysapi/devices/dmm3.ini", kSystemApiDevice);
  root.write("system/zuicfq32/devices.ini", kDaqDevices);
}

inline void writeBroken(const Root& root) {
  root.write("system/shared/zuVarnok/broken.mir", "(driverRegistration ((version 1) (namesToMatch (");
  root.write("system/Errors/English/registration.txt",
             "<?xml version=\"1.0\">\n<zudocument>\n<zuerror code=\"" + std::to_string(kBrokenCode) + "\">\n" +
                 kBrokenExplanation + "\n</zuerror>\n</zudocument>\n");
}

}  // namespace reliability
