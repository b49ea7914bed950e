// SPDX-License-Identifier: MIT
// The nine C entry points; each hands over to the process-wide store and
// never lets an exception out.
#define ZUICFQ32_API __attribute__((visibility("default")))

#include <new>

#include "ConfigurationStore.h"
#include "zuicfq32.h"

namespace {

// Passes each C call on to one method of the single ConfigurationStore and turns exceptions into
// result codes. An entry point wraps its arguments in a lambda, and guarded runs it at once, so
// capturing them by reference is enough. The store is fetched inside the try, so an exception from
// creating it becomes a code too. CfqIsCurrentConfigCurrent has its own handler, because its
// result is a yes or no and an error code would be taken for an answer.
template <class Call>
int32_t guarded(Call&& call) noexcept {
  try {
    return call(zuicfq::ConfigurationStore::instance());
  } catch (const std::bad_alloc&) {
    return kCfqErrOutOfMemory;
  } catch (...) {
    return kCfqErrInternal;
  }
}

}  // namespace

int32_t CfqGetCurrentConfiguration(CfqHandle* configuration) {
  return guarded([&](auto& store) { return store.getCurrentConfiguration(configuration); });
}

int32_t CfqIsCurrentConfigCurrent(void) {
  // A failing check says "not current", so callers look again.
  try {
    return zuicfq::ConfigurationStore::instance().isCurrent() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int32_t CfqDestroy(CfqHandle configuration) {
  return guarded([&](auto& store) { return store.destroy(configuration); });
}

#ifndef ZUICFQ_WITHOUT_GET_DEVICE
// Defining ZUICFQ_WITHOUT_GET_DEVICE leaves this definition out of the build, while the store's
// getDevice stays.
int32_t CfqGetDevice(CfqHandle configuration, uint32_t deviceNumber, CfqHandle* device) {
  return guarded([&](auto& store) { return store.getDevice(configuration, deviceNumber, device); });
}
#endif

int32_t CfqGetObject(CfqHandle device, uint32_t objectClass, uint32_t objectType, uint32_t index,
                                   uint32_t reserved1, uint32_t reserved2, CfqHandle* object) {
  return guarded([&](auto& store) {
    return store.getObject(device, objectClass, objectType, index, reserved1, reserved2, object);
  });
}

int32_t CfqGetU32Attrib(CfqHandle handle, uint32_t attribute, uint32_t* value) {
  return guarded([&](auto& store) { return store.getU32Attrib(handle, attribute, value); });
}

int32_t CfqGetCStringAttrib(CfqHandle device, uint32_t attribute, char* buffer, uint32_t* length) {
  return guarded([&](auto& store) { return store.getCStringAttrib(device, attribute, buffer, length); });
}

int32_t CfqGetDeviceNumber(CfqHandle device, uint32_t* deviceNumber) {
  return guarded([&](auto& store) { return store.getDeviceNumber(device, deviceNumber); });
}

int32_t CfqGetDevices(CfqHandle configuration, CfqHandle* devices, uint32_t* count) {
  return guarded([&](auto& store) { return store.getDevices(configuration, devices, count); });
}

// The failure is kept in the store for the whole process and not per thread, so a read on another
// thread can replace it.
int32_t CfqGetLastFailure(char* path, uint32_t* length, int32_t* error) {
  return guarded([&](auto& store) { return store.getLastFailure(path, length, error); });
}
