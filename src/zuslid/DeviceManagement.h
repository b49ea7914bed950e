// SPDX-License-Identifier: MIT
#pragma once
// Process-wide device numbers: 1, 2, 3... in the order identities are first
// seen, the same for every session and every process on one root, at most
// 512 identities. The block and its lock are made on the first lookup.
//
// Usage (factories), inside a checked status scope:
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByGuid(guid, status);
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByLocation(bus, socket, function, status);
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByKey(key, status);
// 0 means failure, and the status then holds it (-52003 when the block
// found is refused: another version, or contents no user of the layout
// writes, reported with the block's path; the lock's and block's own codes
// otherwise). When all 512 slots are taken, an identity not among them gets
// kNumberUnknown and no failure: known identities keep their numbers, and
// no number is given twice. Each returns 0 at once when the
// status holds an error. Every lookup reads the block from its file under
// the lock, so what another process numbered is seen at once.
#include <cstdint>
#include <string>

#include "zuerr/Status.h"
#include "zusysapi.h"

namespace zuslid {

class DeviceManagement {
 public:
  static constexpr uint32_t kSlots = 512;
  static constexpr uint32_t kNumberUnknown = 0xFFFFFFFFu;

  // Traditional DAQ devices.
  static uint32_t getDeviceNumberByKey(uint32_t key, zuerr::Status& status);
  // System-configuration devices with a GUID.
  static uint32_t getDeviceNumberByGuid(const ZuSysGuid& guid, zuerr::Status& status);
  // System-configuration devices without one: the PXI location.
  static uint32_t getDeviceNumberByLocation(uint32_t bus, uint32_t socket, uint32_t function,
                                            zuerr::Status& status);
  // The native path of the block's file; "" before the first lookup.
  static std::string blockPath();
};

}  // namespace zuslid
