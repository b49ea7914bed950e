// SPDX-License-Identifier: MIT
#pragma once
// Process-wide device numbers: 1, 2, 3... in the order identities are first
// seen, the same for every session and every process on one root, at most
// 512 identities. The block and its lock are made on the first lookup.
//
// Usage (an open numbers all its devices at once, in the order found):
//   DeviceIdentity ids[] = {DeviceManagement::guidIdentity(guid), DeviceManagement::keyIdentity(key)};
//   DeviceManagement::numberAll(ids, 2, numbers, status);
// or one at a time:
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByGuid(guid, status);
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByLocation(bus, socket, function, status);
//   uint32_t n = zuslid::DeviceManagement::getDeviceNumberByKey(key, status);
// 0 means failure, and the status then holds it (-52003 when the block
// found is refused: another version, or contents no user of the layout
// writes, reported with the block's path; the lock's and block's own codes
// otherwise). When all 512 slots are taken, an identity not among them gets
// kNumberUnknown and no failure: known identities keep their numbers, and
// no number is given twice. Each does nothing when the status holds an
// error. Every call reads the block from its file under the lock, once,
// so what another process numbered is seen at once.
//
// Threads: every call may run at once on any threads.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/TimedMutex.h"
#include "zuerr/Status.h"
#include "zuslid/utilities/MutexCrossProcess.h"
#include "zuslid/utilities/SharedMemDirectory.h"
#include "zuslid/utilities/SharedMemRegistry.h"
#include "zuslid/utilities/sharedMem.h"
#include "zusysapi.h"

namespace zuslid {

// What a device is numbered by: its kind and the bytes that tell it apart.
struct DeviceIdentity {
  uint32_t kind = 0;
  unsigned char bytes[16] = {};
  size_t compared = 0;  // the bytes that identify this kind
};

// The numbering's lock and block: made on the first lookup, given back by
// the destructor. The process has one, the runtime's (runtime/Runtime.h),
// which DeviceManagement's calls use.
class DeviceCache {
 public:
  DeviceCache(SharedMemPlaces& places, SharedMemRegistry& registry) : places_(places), registry_(registry) {}
  DeviceCache(const DeviceCache&) = delete;
  DeviceCache& operator=(const DeviceCache&) = delete;
  ~DeviceCache();

  static DeviceCache& process();

  // DeviceManagement::numberAll and blockPath, in this cache.
  void numberAll(const DeviceIdentity* identities, size_t count, uint32_t* numbers, zuerr::Status& status);
  std::string blockPath();

 private:
  unsigned char* getBlock(zuerr::Status& status);

  SharedMemPlaces& places_;
  SharedMemRegistry& registry_;
  // Serialises the first lookups of several threads; the lock and the
  // block are set once and only read afterwards.
  zuwait::TimedMutex firstUse_;
  std::optional<MutexCrossProcess> mutex_;
  std::optional<SharedMemHolder> holder_;
};

class DeviceManagement {
 public:
  static constexpr uint32_t kSlots = 512;
  static constexpr uint32_t kNumberUnknown = 0xFFFFFFFFu;

  static DeviceIdentity keyIdentity(uint32_t key);
  static DeviceIdentity guidIdentity(const ZuSysGuid& guid);
  static DeviceIdentity locationIdentity(uint32_t bus, uint32_t socket, uint32_t function);
  // numbers[i] for identities[i], under one lock, one read of the block and
  // at most one write; on failure the numbers are 0 and the status says why.
  static void numberAll(const DeviceIdentity* identities, size_t count, uint32_t* numbers,
                        zuerr::Status& status);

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
