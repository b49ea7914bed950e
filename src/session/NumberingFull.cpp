// SPDX-License-Identifier: MIT
#include "session/NumberingFull.h"

#include <atomic>
#include <string>

#include "atat/ErrorStore.h"
#include "platform/dsc/Trace.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/DeviceManagement.h"

namespace zuvarnok {

namespace {

// Builds a warning from the numbering block's path, its slot count and the caller's device count,
// and hands it to the error store on every call with a nonzero count. The same news, without the
// device count, goes to the debug trace on the first such call only. Both end with the advice in
// this text.
constexpr const char* kResets =
    "The numbering starts afresh when no process uses it any more: end every program that uses "
    "zuVarnok on this installation root (their device numbers then start again from 1).";

}  // namespace

void reportNumberingFull(uint32_t devicesWithoutNumber) {
  if (devicesWithoutNumber == 0) return;
  const std::string path = zuslid::DeviceManagement::blockPath();
  zuerr::Failure warning(zuerr::codes::kNumberingFull, "zuvarnokwarn_numberingFull", {"session/NumberingFull", 23});
  warning.usage("kUsageTypeFilePath", path)
      .usage("Identities", zuslid::DeviceManagement::kSlots)
      .usage("Devices Without Number", devicesWithoutNumber)
      .elaboration(kResets);
  // Kept unless an error or an earlier warning is stored already.
  atat::ErrorStore::instance().store(warning.status());

  static std::atomic<bool> traced{false};
  // exchange sets the flag and returns its old value in one atomic step, so of several threads
  // arriving together just one sees false and writes the line.
  if (!traced.exchange(true)) {
    const std::string line = "the device numbering at " + path + " is full (" +
                             std::to_string(zuslid::DeviceManagement::kSlots) +
                             " identities): devices seen for the first time have device number unknown; " + kResets;
    zu::dsc::trace(0x4000, "session/NumberingFull", 40, line.c_str());
  }
}

}  // namespace zuvarnok
