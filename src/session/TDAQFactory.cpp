// SPDX-License-Identifier: MIT
#include "session/TDAQFactory.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "session/DeviceNumbers.h"
#include "session/DeviceRecord.h"
#include "session/RegistrationTexts.h"
#include "session/TdaqModelOverride.h"
#include "zuerr/CheckedStatus.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/CfqMgr.h"
#include "zuslid/DeviceManagement.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

namespace {

constexpr const char* kSource = "source\\zuVarnok\\session\\TDAQFactoryWin32Pharlap";


constexpr uint32_t kMaxDevices = 64;
constexpr uint32_t kModelBufferSize = 256;

// The line of a failure tells the step that failed.
[[noreturn]] void raiseDeviceNotFound(int line) {
  zuerr::Failure(zuerr::codes::kTraditionalDaq, "zupalerr_deviceNotFound", {kSource, line}).raise();
}

// The library's description file (or a directory on its way) exists but
// cannot be listed or read: no configuration is no empty one. (A file that
// is no regular file of a bearable size the library names on standard
// error, and it is passed over.)
[[noreturn]] void raisePlaceUnreadable(const zuslid::CfqEntryPoints& cfq) {
  zuerr::Failure failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {kSource, 95});
  uint32_t length = 0;
  int32_t error = 0;
  if (cfq.getLastFailure != nullptr && cfq.getLastFailure(nullptr, &length, &error) == kCfqSuccess && length > 0) {
    std::string path(length, '\0');
    if (cfq.getLastFailure(path.data(), &length, &error) == kCfqSuccess) {
      path.resize(path.size() - 1);
      failure.usage("kUsageTypeFilePath", path).errnoError(error);
    }
  }
  failure.raise();
}

// Values the library may not have: the result is not examined, so an
// unreadable one stays all ones.
uint32_t optionalU32(const zuslid::CfqEntryPoints& cfq, CfqHandle handle, uint32_t attribute) {
  uint32_t value = kNotAvailableNumber;
  cfq.getU32Attrib(handle, attribute, &value);
  return value;
}

}  // namespace

void TDAQFactory::fill(uint32_t& counter) {
  if (context_.registrations == nullptr) return;
  if (!context_.registrations->hasTraditionalDAQDevices(zuerr::CheckedStatus())) return;

  zuslid::CfqMgr& manager = zuslid::CfqMgr::process();
  zuerr::Status loadStatus;  // load failures never reach the session
  manager.loadCfq(loadStatus);
  if (!manager.loaded()) return;
  const zuslid::CfqEntryPoints& cfq = manager.entries();

  CfqHandle configuration = 0;
  const int32_t read = manager.getCurrentConfiguration(configuration);
  view_ = configuration;
  // A configuration that could not be read for want of memory is not an
  // empty one.
  if (read == kCfqErrOutOfMemory) throw std::bad_alloc();
  if (read == kCfqErrPlaceUnreadable) raisePlaceUnreadable(cfq);
  if (read != 0) return;

  CfqHandle devices[kMaxDevices] = {};
  uint32_t count = kMaxDevices;
  if (cfq.getDevices(configuration, devices, &count) != 0) raiseDeviceNotFound(100);
  // A library that reports more than the array holds must not walk us off its end.
  count = std::min(count, kMaxDevices);

  for (uint32_t i = 0; i < count; ++i) {
    const CfqHandle device = devices[i];
    CfqHandle object = 0;
    if (cfq.getObject(device, kCfqObjectClassDevice, kCfqObjectTypeDeviceSettings, 0, 0, 0, &object) != 0) {
      raiseDeviceNotFound(117);
    }
    uint32_t selected = 0;
    if (cfq.getU32Attrib(object, kCfqAttrSelected, &selected) != 0) raiseDeviceNotFound(124);
    if (selected == 0) continue;
    uint32_t productType = 0;
    if (cfq.getU32Attrib(device, kCfqAttrProductType, &productType) != 0) raiseDeviceNotFound(135);
    addTDAQDevices(counter, device, object, productType);
  }
}

void TDAQFactory::addTDAQDevices(uint32_t& counter, CfqHandle device, CfqHandle object, uint32_t productType) {
  const zuslid::MirProductRegistration& store = *context_.registrations;
  std::vector<zuslid::RegistrationRecord> records;
  if (!store.findRegistrations(productType, context_.driverName.c_str(), zuslid::kTraditionalDAQDevices, records,
                               zuerr::CheckedStatus())) {
    return;
  }
  const zuslid::CfqEntryPoints& cfq = zuslid::CfqMgr::process().entries();
  for (const zuslid::RegistrationRecord& record : records) {
    DeviceRecord& entry = appendRecord(counter);
    entry.setUnsigned(attr::kProductId, productType);
    setRegistrationTexts(entry, store, record, context_.driverVersions);

    uint32_t number = 0;
    if (cfq.getDeviceNumber(device, &number) != 0) raiseDeviceNotFound(223);
    char name[64];
    std::snprintf(name, sizeof name, "DAQ::%d", static_cast<int>(number));
    entry.setText(attr::kDeviceName, name);

    char model[kModelBufferSize] = {};
    uint32_t length = kModelBufferSize;
    if (cfq.getCStringAttrib(device, kCfqAttrModel, model, &length) != 0) raiseDeviceNotFound(242);
    model[kModelBufferSize - 1] = '\0';
    entry.setText(attr::kModelName, tdaqModelOverride(productType, model));

    // The 32-bit value, never sign-extended into a 64-bit long.
    char serial[24];
    std::snprintf(serial, sizeof serial, "%lX",
                  static_cast<unsigned long>(optionalU32(cfq, object, kCfqAttrSerialNumber)));
    entry.setText(attr::kSerialNumber, serial);
    entry.setUnsigned(attr::kSlot, optionalU32(cfq, object, kCfqAttrSlot));
    entry.setUnsigned(attr::kBus, optionalU32(cfq, object, kCfqAttrBusNumber));
    entry.setUnsigned(attr::kSocket, optionalU32(cfq, object, kCfqAttrSocketNumber));

    const uint32_t key = optionalU32(cfq, object, kCfqAttrDeviceNumberKey);
    context_.numbers.add(entry, zuslid::DeviceManagement::keyIdentity(key));

    for (const uint32_t identifier : {attr::kFunction, attr::kChassis, attr::kServiceValue1, attr::kServiceValue2}) {
      entry.setUnsigned(identifier, kNotAvailableNumber);
    }
  }
}

bool TDAQFactory::isCurrent(std::optional<CfqHandle> view) {
  if (!view) return true;
  return zuslid::CfqMgr::process().isCfqConfigurationCurrent(*view, zuerr::CheckedStatus());
}

}  // namespace zuvarnok
