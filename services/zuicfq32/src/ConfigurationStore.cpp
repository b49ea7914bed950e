// SPDX-License-Identifier: MIT
#include "ConfigurationStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Attributes.h"
#include "DescriptionParser.h"
#include "DescriptionPath.h"

namespace zuicfq {

namespace {

// Keeps parsed snapshots of the description file and answers queries on them by handle.
// getCurrentConfiguration reads the file and gives the first handle; device and object handles are
// computed from it by position, without a table. The handle queries lock the mutex, let enter
// resolve the handle and apply the entry point's failure switch, and only then look at the
// devices. A snapshot lives until destroy removes it or the store itself ends.
constexpr uint64_t kLastHandle = 0xFFFFFFFFu;

}  // namespace

ConfigurationStore& ConfigurationStore::instance() {
  // Destroyed at unload, so nothing the store holds outlives the library.
  static ConfigurationStore store;
  return store;
}

// A snapshot owns a run of handles: its base, then a device and an object handle for each device.
// With base 10 and two devices, 14 has offset 4, so device (4 - 1) / 2 = 1, and the odd remainder
// of 3 makes it the object.
std::optional<ConfigurationStore::Target> ConfigurationStore::resolve(CfqHandle handle) const {
  // Finds the first base above the handle; the snapshot before it is the only one whose run can
  // contain the handle.
  auto it = snapshots_.upper_bound(handle);
  if (handle == 0 || it == snapshots_.begin()) return std::nullopt;
  --it;
  Snapshot* snapshot = it->second.get();
  const uint32_t offset = handle - snapshot->base;
  if (offset == 0) return Target{snapshot, Kind::Configuration, 0};
  const size_t device = (offset - 1) / 2;
  // Also refuses handles in the gap a destroyed snapshot left behind this one.
  if (device >= snapshot->config.devices.size()) return std::nullopt;
  return Target{snapshot, (offset - 1) % 2 == 0 ? Kind::Device : Kind::Object, device};
}

// Callers hold the mutex, and target points into the store, so it must not be used after the lock
// is released. A handle of the wrong kind is refused like an unknown one; otherwise the result is
// the entry point's failure code, 0 when no switch is set.
int32_t ConfigurationStore::enter(CfqHandle handle, std::initializer_list<Kind> kinds, Entry entry,
                                  Target& target) const {
  const auto resolved = resolve(handle);
  if (!resolved || std::find(kinds.begin(), kinds.end(), resolved->kind) == kinds.end())
    return kCfqErrInvalidHandle;
  target = *resolved;
  return target.snapshot->config.failCode(entry);
}

int32_t ConfigurationStore::addSnapshot(const FileImage& image, Configuration config, Snapshot*& added) {
  // One handle for the configuration and two for each device: three devices take 7.
  const uint64_t span = 1 + 2 * static_cast<uint64_t>(config.devices.size());
  // The sum is taken in 64 bits, so it cannot wrap; a run may end exactly at kLastHandle.
  if (nextHandle_ + span - 1 > kLastHandle) return kCfqErrOutOfHandles;
  auto snapshot = std::make_unique<Snapshot>();
  snapshot->base = static_cast<CfqHandle>(nextHandle_);
  snapshot->identity = image.identity;
  snapshot->config = std::move(config);
  // Handles are not given out again after destroy, so a stale one cannot name a newer snapshot.
  nextHandle_ += span;
  // The pointer stays valid when ownership moves into the map, because the snapshot itself does
  // not move.
  added = snapshot.get();
  snapshots_.emplace(added->base, std::move(snapshot));
  return kCfqSuccess;
}

int32_t ConfigurationStore::getCurrentConfiguration(CfqHandle* configuration) {
  if (!configuration) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  std::string path;
  try {
    path = descriptionFilePath();
  } catch (const zufile::UnreadablePlace& place) {
    return unreadable(place);
  }
  const FileImage image = readFileImage(path);
  // Recorded before the checks below, so isCurrent compares with the last look at the file even
  // when that look gave no configuration.
  lastRead_ = image.identity;
  if (image.placeFault) return unreadable(zufile::UnreadablePlace(path, image.identity.error));
  if (image.identity.error != 0) {
    std::fprintf(stderr, "zuicfq32: cannot read %s: %s\n", path.c_str(), image.problem.c_str());
    return kCfqErrUnreadableFile;
  }
  // An unchanged file gives the same handle, so callers that never destroy
  // their configuration do not make the store grow.
  Snapshot* snapshot = latest_;
  if (!snapshot || !(snapshot->identity == image.identity)) {
    Configuration config;
    // A missing file is no error: it gives a configuration without devices.
    if (image.identity.exists) {
      ParseError error;
      auto parsed = parseDescription(image.content, error);
      if (!parsed) {
        std::fprintf(stderr, "zuicfq32: %s:%d: %s; no configuration is read\n", path.c_str(), error.line,
                     error.message.c_str());
        return kCfqErrMalformedFile;
      }
      config = std::move(*parsed);
    }
    if (const int32_t result = addSnapshot(image, std::move(config), snapshot)) return result;
    // Set only after parsing and adding succeeded; a malformed file leaves the earlier snapshot
    // and its handles in place.
    latest_ = snapshot;
  }
  // The switch comes from the file just read, so it can be tested only now. The snapshot stays
  // stored although the caller gets no handle.
  if (const int32_t code = snapshot->config.failCode(Entry::GetCurrentConfiguration)) return code;
  *configuration = snapshot->base;
  return kCfqSuccess;
}

int32_t ConfigurationStore::unreadable(const zufile::UnreadablePlace& place) {
  std::fprintf(stderr, "zuicfq32: %s\n", place.what());
  // Kept for getLastFailure until the next such failure replaces it; a later successful read does
  // not clear it.
  lastFailure_ = place;
  return kCfqErrPlaceUnreadable;
}

int32_t ConfigurationStore::getLastFailure(char* buffer, uint32_t* length, int32_t* error) {
  if (!length || !error) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  const auto& last = lastFailure_;
  if (!last) return kCfqErrObjectNotFound;
  *error = last->error();
  const std::string& text = last->path();
  const size_t needed = text.size() + 1;
  const size_t capacity = buffer ? *length : 0;
  *length = static_cast<uint32_t>(std::min<size_t>(needed, 0xFFFFFFFFu));
  // A null buffer only asks for the length and succeeds. A buffer that is too short is left
  // untouched, while length and error are already set.
  if (capacity < needed) return buffer ? kCfqErrBufferTooSmall : kCfqSuccess;
  std::memcpy(buffer, text.c_str(), needed);
  return kCfqSuccess;
}

bool ConfigurationStore::isCurrent() {
  std::lock_guard lock(mutex_);
  if (!lastRead_) return true;  // nothing read that could be out of date
  // Compares identities only; nothing is parsed and lastRead_ stays as it was.
  return readFileImage(descriptionFilePath()).identity == *lastRead_;
}

int32_t ConfigurationStore::destroy(CfqHandle configuration) {
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(configuration, {Kind::Configuration}, Entry::Destroy, target)) return result;
  // latest_ does not own the snapshot and would dangle after the erase; with null, the next
  // getCurrentConfiguration builds a new one.
  if (latest_ == target.snapshot) latest_ = nullptr;
  snapshots_.erase(target.snapshot->base);
  return kCfqSuccess;
}

int32_t ConfigurationStore::getDevice(CfqHandle configuration, uint32_t deviceNumber, CfqHandle* device) {
  if (!device) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(configuration, {Kind::Configuration}, Entry::GetDevice, target)) return result;
  const auto& devices = target.snapshot->config.devices;
  for (size_t i = 0; i < devices.size(); ++i) {
    const Setting<uint32_t>& number = devices[i].deviceNumber;
    // Devices whose number is absent or set to fail are passed over; of several with the same
    // number the first wins.
    if (number.present && number.failCode == 0 && number.value == deviceNumber) {
      *device = target.snapshot->base + 1 + 2 * static_cast<CfqHandle>(i);
      return kCfqSuccess;
    }
  }
  return kCfqErrDeviceNotFound;
}

int32_t ConfigurationStore::getObject(CfqHandle device, uint32_t objectClass, uint32_t objectType, uint32_t index,
                                      uint32_t reserved1, uint32_t reserved2, CfqHandle* object) {
  if (!object) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(device, {Kind::Device}, Entry::GetObject, target)) return result;
  if (objectClass != kCfqObjectClassDevice || objectType != kCfqObjectTypeDeviceSettings || index != 0 ||
      reserved1 != 0 || reserved2 != 0)
    return kCfqErrObjectNotFound;
  // The device's own switch counts only for a request that names the one existing object, and
  // after the switch for the whole entry point.
  if (const int32_t code = target.snapshot->config.devices[target.device].objectFailCode) return code;
  *object = device + 1;
  return kCfqSuccess;
}

int32_t ConfigurationStore::getU32Attrib(CfqHandle handle, uint32_t attribute, uint32_t* value) {
  if (!value) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(handle, {Kind::Device, Kind::Object}, Entry::GetU32Attrib, target))
    return result;
  const Holder holder = target.kind == Kind::Device ? Holder::Device : Holder::Object;
  return readSetting(findU32Attribute(target.snapshot->config.devices[target.device], holder, attribute), *value);
}

int32_t ConfigurationStore::getCStringAttrib(CfqHandle device, uint32_t attribute, char* buffer, uint32_t* length) {
  if (!length) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  // Object handles are let in although they have no text attribute, so they get
  // kCfqErrAttributeNotFound, not kCfqErrInvalidHandle.
  if (const int32_t result = enter(device, {Kind::Device, Kind::Object}, Entry::GetCStringAttrib, target))
    return result;
  const Holder holder = target.kind == Kind::Device ? Holder::Device : Holder::Object;
  std::string text;
  const auto* setting = findTextAttribute(target.snapshot->config.devices[target.device], holder, attribute);
  if (const int32_t result = readSetting(setting, text)) return result;
  const size_t needed = text.size() + 1;
  const size_t capacity = buffer ? *length : 0;
  *length = static_cast<uint32_t>(std::min<size_t>(needed, 0xFFFFFFFFu));
  // The text "AB12" needs 5 bytes: a buffer of 3 receives "AB" and the terminator, and length
  // becomes 5. A null buffer has capacity 0 and ends here too, with the length set.
  if (capacity < needed) {
    // A terminated prefix, so a caller that ignores the result still holds a text.
    if (capacity > 0) {
      std::memcpy(buffer, text.data(), capacity - 1);
      buffer[capacity - 1] = '\0';
    }
    return kCfqErrBufferTooSmall;
  }
  std::memcpy(buffer, text.c_str(), needed);
  return kCfqSuccess;
}

int32_t ConfigurationStore::getDeviceNumber(CfqHandle device, uint32_t* deviceNumber) {
  if (!deviceNumber) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(device, {Kind::Device}, Entry::GetDeviceNumber, target)) return result;
  return readSetting(&target.snapshot->config.devices[target.device].deviceNumber, *deviceNumber);
}

int32_t ConfigurationStore::getDevices(CfqHandle configuration, CfqHandle* devices, uint32_t* count) {
  // A null array is accepted with a count of 0, which then writes nothing and succeeds.
  if (!count || (!devices && *count > 0)) return kCfqErrInvalidArgument;
  std::lock_guard lock(mutex_);
  Target target;
  if (const int32_t result = enter(configuration, {Kind::Configuration}, Entry::GetDevices, target))
    return result;
  // Never more than the array holds; the caller walks exactly count entries.
  const size_t listed = std::min<size_t>(*count, target.snapshot->config.devices.size());
  // Must follow the numbering resolve undoes: configuration 10 with three devices and room for two
  // gives 11 and 13, count 2 and success.
  for (size_t i = 0; i < listed; ++i) devices[i] = configuration + 1 + 2 * static_cast<CfqHandle>(i);
  *count = static_cast<uint32_t>(listed);
  return kCfqSuccess;
}

}  // namespace zuicfq
