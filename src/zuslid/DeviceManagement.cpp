// SPDX-License-Identifier: MIT
#include "zuslid/DeviceManagement.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/BasicString.h"
#include "platform/TimedMutex.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/DeviceBlock.h"
#include "zuslid/DeviceBlockCheck.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/MutexCrossProcess.h"
#include "zuslid/utilities/sharedMem.h"

namespace zuslid {

namespace {

namespace block = deviceblock;
static_assert(DeviceManagement::kSlots == block::kSlotCount);

constexpr const char* kSource = "zuslid\\DeviceManagement";
constexpr const char* kBaseName = "zuVarnok_DevMgmt";
constexpr const char* kMutexName = "zuVarnok_DevMgmtMutex";

using Identity = DeviceIdentity;
static_assert(sizeof(Identity::bytes) == block::kIdentitySize);

void recordFault(int line, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly",
                 {kSource, line})
      .recordInto(status);
}

// An existing block that cannot be believed: another version, or contents
// no user of the layout would have written.
void recordRefusedBlock(const std::string& path, const std::string& why, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kSoftwareFault, "zuapalerr_softwareFaultAPALInternalUseOnly",
                 {kSource, 300})
      .elaboration("kSidlInitialization")
      .usage("kUsageTypeFilePath", path)
      .usage("kSidlUsageTypeReason", why)
      .recordInto(status);
}

std::string checkBlock(const unsigned char* found, const unsigned char* copy) {
  std::string why = block::findCorruption(found);
  if (why.empty() && copy != nullptr) why = block::findLoss(found, copy);
  return why;
}

// The block from its file, checked, and put right from this process's
// copy where that can be done. Under the mutex.
void loadChecked(const SharedMemHolder& shared, zuerr::Status& status) {
  const std::string why = sharedMem::loadChecked(shared, checkBlock, status);
  if (!why.empty()) recordRefusedBlock(sharedMem::path(shared), why, status);
}

void initialise(const SharedMemHolder& shared, zuerr::Status& status) {
  auto* data = static_cast<unsigned char*>(shared.data);
  block::storeWord(data + block::kNextNumberOffset, 1);
  block::storeWord(data + block::kVersionOffset, block::kVersion);
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    block::storeWord(block::slot(data, i) + block::kNumberOffset, 0);
  }
  // A block just made is zeros in its file as in the copy (sharedMem.h),
  // and no one reads it before the mutex is given back: only the two words
  // before the slots differ.
  sharedMem::store(shared, 0, block::kSlotsOffset, status);
}

// The marker's path, for a report of a wait that ended before the mutex
// object was made.
std::string markerPath(SharedMemPlaces& places, const char* name) {
  PlaceProblem problem;
  const SharedMemPlace* place = places.find(problem, false);
  return place != nullptr ? place->path + "/" + name : name;
}

bool matches(unsigned char* slot, const Identity& identity) {
  return block::loadWord(slot + block::kKindOffset) == identity.kind &&
         std::memcmp(slot + block::kIdentityOffset, identity.bytes, identity.compared) == 0;
}

constexpr uint32_t kNoSlot = block::kSlotCount;

// The identity's number; `taken` is the slot given to it now, if any.
uint32_t numberFor(unsigned char* data, const Identity& identity, uint32_t& taken) {
  taken = kNoSlot;
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    unsigned char* slot = block::slot(data, i);
    if (!matches(slot, identity)) continue;
    const uint32_t number = block::loadWord(slot + block::kNumberOffset);
    if (number != 0) return number;
    break;
  }
  for (uint32_t i = 0; i < block::kSlotCount; ++i) {
    unsigned char* slot = block::slot(data, i);
    if (block::loadWord(slot + block::kNumberOffset) != 0) continue;
    const uint32_t number = block::loadWord(data + block::kNextNumberOffset);
    block::storeWord(data + block::kNextNumberOffset, number + 1);
    block::storeWord(slot + block::kNumberOffset, number);
    block::storeWord(slot + block::kKindOffset, identity.kind);
    std::memcpy(slot + block::kIdentityOffset, identity.bytes, identity.compared);
    taken = i;
    return number;
  }
  return 0;
}

// One write from the block's start to the last slot taken: nextNumber
// comes first in the file and a write fills it in order, so a process that
// stops in between leaves a number unused, never a slot whose number is not
// below nextNumber. The words between are rewritten as just read.
void storeTaken(const SharedMemHolder& holder, unsigned char* data, uint32_t lastTaken, zuerr::Status& status) {
  const auto end = static_cast<uint32_t>(block::slot(data, lastTaken) + block::kSlotSize - data);
  sharedMem::store(holder, block::kNextNumberOffset, end, status);
}

void numberUnderLock(const SharedMemHolder& holder, unsigned char* data, const Identity* identities,
                     size_t count, uint32_t* numbers, zuerr::Status& status) {
  loadChecked(holder, status);
  if (status.isError()) return;
  uint32_t lastTaken = kNoSlot;
  for (size_t i = 0; i < count; ++i) {
    uint32_t taken = kNoSlot;
    // Every slot taken: the device is listed without a number rather than
    // failing every session of every driver on this root.
    const uint32_t number = numberFor(data, identities[i], taken);
    numbers[i] = number != 0 ? number : DeviceManagement::kNumberUnknown;
    if (taken != kNoSlot && (lastTaken == kNoSlot || taken > lastTaken)) lastTaken = taken;
  }
  if (lastTaken != kNoSlot) storeTaken(holder, data, lastTaken, status);
}

uint32_t lookup(const Identity& identity, zuerr::Status& status) {
  uint32_t number = 0;
  DeviceManagement::numberAll(&identity, 1, &number, status);
  return number;
}

}  // namespace

DeviceCache::~DeviceCache() {
  if (!holder_) return;
  zuerr::Status ignored;
  sharedMem::close(*holder_, ignored);
}

unsigned char* DeviceCache::getBlock(zuerr::Status& status) {
  // The call's one deadline: threads that queue here while the first one
  // waits for another process wait no longer than it does.
  const std::optional<zuwait::Clock::time_point> deadline = lockDeadline(kSource, 105, status);
  if (!deadline) return nullptr;
  std::unique_lock lock(firstUse_, *deadline);
  if (!lock.owns_lock()) {
    recordLockFailure(kSource, 109, markerPath(places_, kMutexName), ETIMEDOUT, status, LockHolder::kOtherThread);
    return nullptr;
  }
  if (mutex_ || holder_) {
    if (mutex_ && holder_) return static_cast<unsigned char*>(holder_->data);
    recordFault(232, status);
    return nullptr;
  }
  zuhtl::BasicString mutexName(kBaseName, status);
  mutexName.append("Mutex", status);
  zuhtl::BasicString blockName(block::kFileName, status);
  if (status.isError()) return nullptr;

  // Not kept after a failure, nor when one unwinds: the next lookup tries
  // again and reports the real cause.
  struct DroppedUnlessKept {
    std::optional<MutexCrossProcess>& mutex;
    bool kept = false;
    ~DroppedUnlessKept() {
      if (!kept) mutex.reset();
    }
  } dropped{mutex_};
  MutexCrossProcess& mutex = mutex_.emplace(mutexName.c_str(), places_, status);
  if (!status.isError()) mutex.lock(status);
  if (status.isError()) return nullptr;
  SharedMemHolder shared;
  {
    // Unlocked also when a failure unwinds from making the block.
    const std::unique_ptr<MutexCrossProcess, void (*)(MutexCrossProcess*)> locked(
        &mutex, [](MutexCrossProcess* held) { held->unlock(); });
    const bool created = sharedMem::open(registry_, block::kSize, blockName.c_str(), shared, status);
    if (!status.isError()) {
      if (created) {
        initialise(shared, status);
      } else {
        loadChecked(shared, status);
      }
    }
  }
  if (status.isError()) {
    if (shared.data != nullptr) {
      zuerr::Status ignored;
      sharedMem::close(shared, ignored);
    }
    return nullptr;
  }
  holder_ = shared;
  dropped.kept = true;
  return static_cast<unsigned char*>(holder_->data);
}

void DeviceCache::numberAll(const DeviceIdentity* identities, size_t count, uint32_t* numbers,
                            zuerr::Status& status) {
  std::fill(numbers, numbers + count, 0u);
  if (status.isError() || count == 0) return;
  unsigned char* data = getBlock(status);
  if (data == nullptr) return;
  mutex_->lock(status);
  if (status.isError()) return;
  numberUnderLock(*holder_, data, identities, count, numbers, status);
  mutex_->unlock();
  if (status.isError()) std::fill(numbers, numbers + count, 0u);
}

std::string DeviceCache::blockPath() {
  std::lock_guard lock(firstUse_);
  return holder_ ? sharedMem::path(*holder_) : std::string();
}

void DeviceManagement::numberAll(const DeviceIdentity* identities, size_t count, uint32_t* numbers,
                                 zuerr::Status& status) {
  DeviceCache::process().numberAll(identities, count, numbers, status);
}

std::string DeviceManagement::blockPath() { return DeviceCache::process().blockPath(); }

DeviceIdentity DeviceManagement::keyIdentity(uint32_t key) {
  Identity identity{block::kKey, {}, 4};
  block::storeWord(identity.bytes, key);
  return identity;
}

DeviceIdentity DeviceManagement::guidIdentity(const ZuSysGuid& guid) {
  Identity identity{block::kGuid, {}, 16};
  block::storeWord(identity.bytes, guid.data1);
  identity.bytes[4] = static_cast<unsigned char>(guid.data2);
  identity.bytes[5] = static_cast<unsigned char>(guid.data2 >> 8);
  identity.bytes[6] = static_cast<unsigned char>(guid.data3);
  identity.bytes[7] = static_cast<unsigned char>(guid.data3 >> 8);
  std::memcpy(identity.bytes + 8, guid.data4, 8);
  return identity;
}

DeviceIdentity DeviceManagement::locationIdentity(uint32_t bus, uint32_t socket, uint32_t function) {
  Identity identity{block::kLocation, {}, 12};
  block::storeWord(identity.bytes, bus);
  block::storeWord(identity.bytes + 4, socket);
  block::storeWord(identity.bytes + 8, function);
  return identity;
}

uint32_t DeviceManagement::getDeviceNumberByKey(uint32_t key, zuerr::Status& status) {
  return lookup(keyIdentity(key), status);
}

uint32_t DeviceManagement::getDeviceNumberByGuid(const ZuSysGuid& guid, zuerr::Status& status) {
  return lookup(guidIdentity(guid), status);
}

uint32_t DeviceManagement::getDeviceNumberByLocation(uint32_t bus, uint32_t socket,
                                                     uint32_t function, zuerr::Status& status) {
  return lookup(locationIdentity(bus, socket, function), status);
}

}  // namespace zuslid
