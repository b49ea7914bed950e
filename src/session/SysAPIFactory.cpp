// SPDX-License-Identifier: MIT
#include "session/SysAPIFactory.h"

#include <vector>

#include "session/DeviceRecord.h"
#include "session/RegistrationTexts.h"
#include "session/ServiceObjects.h"
#include "session/SysAPIFactoryFailure.h"
#include "session/SysResourceDevice.h"
#include "zuerr/CheckedStatus.h"
#include "zuslid/MirProductRegistration.h"
#include "zuslid/SysAPIFrameworkMgr.h"

namespace zuvarnok {

namespace {

using zuslid::SysAPIFrameworkMgr;

// One step of an enumerator; `fetched` is 0 when it handed out nothing.
template <class T>
ZuSysResult nextObject(ImxSysEnumerator& enumerator, ServiceRef<T>& object, uint32_t& fetched) {
  // Holds the enumerator's own reference until return; the typed pointer from QueryInterface is a
  // second reference, which `object` takes over.
  ServiceRef<ImxSysUnknown> unknown;
  fetched = 0;
  // The OutArg temporary hands its pointer to `unknown` at the end of this statement, so `unknown`
  // can be tested only from the next one on.
  const ZuSysResult result = enumerator.next(1, OutArg(unknown), &fetched);
  void* typed = nullptr;
  if (fetched != 0 && unknown && unknown->QueryInterface(T::kIid, &typed) == kZuSysOk) {
    object.reset(static_cast<T*>(typed));
  } else {
    // An object without the wanted interface leaves `object` empty while `fetched` stays non-zero,
    // which is why the callers test both.
    object.reset();
  }
  return result;
}

// The walk keeps the first result that is not 0.
void keepFirst(ZuSysResult& result, ZuSysResult step) {
  if (result == kZuSysOk) result = step;
}

}  // namespace

// The view stamp is settled here, before fill walks the service, so a change notified during the
// walk is not counted as already seen. The expert names from the registration files serve to start
// the framework; fill replaces them with the service's own list before it searches.
SysAPIFactory::SysAPIFactory(const FactoryContext& context) : DeviceFactory(context) {
  std::string registered;
  if (context_.registrations != nullptr) {
    context_.registrations->getExpertNames(registered, zuerr::CheckedStatus());
  }
  experts_ = widenedByByte(registered);
  SysAPIFrameworkMgr& manager = SysAPIFrameworkMgr::process();
  if (!manager.startFrameworkInitialization(viewStamp_, experts_, zuerr::CheckedStatus())) {
    // What changed before this view is counted before it, not after.
    manager.lookBeforeView();
    viewStamp_ = manager.currentViewStamp();
  }
  // The service's experts are asked for by the walk alone: a supported open
  // reads no description file.
  SysAPIFrameworkMgr::process().getFramework(zuerr::CheckedStatus());
}

// Collects the names in a local string and moves it into experts_ at the end, so an exception on
// the way leaves the former list whole. Experts named a and b give "a,b".
void SysAPIFactory::refreshExperts() {
  ImxSysFramework* framework = SysAPIFrameworkMgr::process().getFramework(zuerr::CheckedStatus());
  ServiceRef<ImxSysEnumerator> enumerator;
  unlessOutOfMemory(framework->enumerateExperts(u"", OutArg(enumerator)));
  // Kept wide as the service gave them, so that names outside ASCII still
  // match in the search scope.
  std::u16string experts;
  ServiceRef<ImxSysExpert> expert;
  uint32_t fetched = 0;
  // A failed enumeration other than out of memory leaves no enumerator: the loop is skipped and
  // the list becomes empty.
  while (enumerator) {
    nextObject(*enumerator, expert, fetched);
    if (fetched != 1 || !expert) break;
    ServiceText name;
    if (unlessOutOfMemory(expert->getExpertName(OutArg(name))) != kZuSysOk) continue;
    if (!experts.empty()) experts += u',';
    if (name) experts += name.get();
  }
  experts_ = std::move(experts);
}

void SysAPIFactory::fill(uint32_t& counter) {
  const zuslid::MirProductRegistration* store = context_.registrations;
  if (store == nullptr) return;
  const bool samplex = store->hasSamplexDevices(zuerr::CheckedStatus());
  // Neither category registered means no resource could match, so the expert enumeration and the
  // walk are spared.
  if (!samplex && !store->hasSystemAPIDevices(zuerr::CheckedStatus())) return;
  refreshExperts();
  ImxSysFramework* framework = SysAPIFrameworkMgr::process().getFramework(zuerr::CheckedStatus());
  const ZuSysResult result = walk(*framework, counter);
  // Only failures end the open: a warning raised here would make it
  // return success without a session.
  if (result == kZuSysPlaceUnreadable) raiseSysApiPlaceUnreadable(*framework, 189);
  // The raise functions do not return, so the more specific failures have to be tested before the
  // general negative result; otherwise the errno would be lost behind the bare code.
  if (const int error = zuSysErrnoOf(result)) raiseSysApiSystemError(error, 189);
  if (result < 0) raiseSysApiResult(result, 189);
}

// A negative result from the filter, the search or an enumerator step ends the walk at once;
// positive ones are carried along and do not stop it.
ZuSysResult SysAPIFactory::walk(ImxSysFramework& framework, uint32_t& counter) {
  // With the experts "a,b" the scope is "//localhost/a,b", so refreshExperts has to run first.
  const std::u16string scope = u"//localhost/" + experts_;
  ServiceRef<ImxSysFilter> filter;
  ZuSysResult result = framework.createFilter(OutArg(filter));
  if (result < 0) return result;
  if (filter) filter->setFilterProperty(kZuSysPropIsDevice, 1);

  ServiceRef<ImxSysEnumerator> enumerator;
  ZuSysResult step = framework.findResources(scope.c_str(), kZuSysFindAll, filter.get(), OutArg(enumerator));
  if (step < 0) return step;
  keepFirst(result, step);
  if (!enumerator) return result;

  ServiceRef<ImxSysResource> resource;
  uint32_t fetched = 0;
  // The first step is taken ahead of the loop so that its failure is seen before any resource is
  // used; the end of the loop repeats the same sequence for the next one.
  step = nextObject(*enumerator, resource, fetched);
  if (step < 0) return step;
  keepFirst(result, step);
  // Written only when a read succeeds, so a positive result without a
  // value keeps the previous resource's flag.
  int32_t selected = static_cast<int32_t>(0xFFFFFFFF);
  while (fetched != 0 && resource) {
    // Zero stands for "no product number" below, so it is set afresh for each resource and a
    // number from the previous one cannot carry over.
    uint32_t productNumber = 0;
    result = resource->getUInt32Property(kZuSysPropProductId, &productNumber);
    if (result == kZuSysPropertyAbsent) {
      result = resource->getUInt32Property(kZuSysPropProductNumber, &productNumber);
    }
    // The number decides, not the result of reading it; the result matters only when the number is
    // still 0.
    if (productNumber != 0) {
      result = resource->getInt32Property(kZuSysPropIsPresent, &selected);
      if (result == kZuSysPropertyAbsent) {
        result = kZuSysOk;
        // Clears what an earlier resource left: if that one was present (1) and this one lacks the
        // property, the old 1 must not count for it.
        selected = 0;
      } else if (result < 0) {
        return result;
      } else if (selected == 1) {
        addResourceDevices(counter, *resource, productNumber);
      }
    } else if (result == kZuSysPropertyAbsent) {
      // A resource without either number is passed over. Left in place, the absent code would
      // become the walk's result if this were the last resource, since keepFirst replaces only 0.
      result = kZuSysOk;
    } else if (result < 0) {
      return result;
    }
    resource.reset();
    step = nextObject(*enumerator, resource, fetched);
    if (step < 0) return step;
    // At the end of the list a step of 1 turns a result of 0 into 1, which fill accepts because it
    // is not negative.
    keepFirst(result, step);
  }
  return result;
}

void SysAPIFactory::addResourceDevices(uint32_t& counter, ImxSysResource& resource, uint32_t productNumber) {
  const zuslid::MirProductRegistration& store = *context_.registrations;
  const char* driverName = context_.driverName.c_str();
  std::vector<zuslid::RegistrationRecord> records;
  const auto find = [&](zuslid::RegistrationCategory category) {
    return store.findRegistrations(productNumber, driverName, category, records, zuerr::CheckedStatus());
  };
  // The second category is searched only when the first finds nothing, so a product registered
  // under both is listed by its system API registrations alone.
  if (!find(zuslid::kSystemAPIDevices) && !find(zuslid::kSamplexDevices)) return;
  // One resource yields a record for each registration, and its properties are read from the
  // service again for each.
  for (const zuslid::RegistrationRecord& record : records) {
    DeviceRecord& device = appendRecord(counter);
    device.setUnsigned(attr::kProductId, productNumber);
    setRegistrationTexts(device, store, record, context_.driverVersions);
    readResourceDevice(device, resource, productNumber, context_.numbers);
  }
}

bool SysAPIFactory::isKeptViewCurrent(int64_t viewStamp) {
  return SysAPIFrameworkMgr::process().isKeptViewCurrent(viewStamp, zuerr::CheckedStatus());
}

bool SysAPIFactory::isCurrent(int64_t viewStamp) {
  return SysAPIFrameworkMgr::process().isConfigurationCurrent(viewStamp, zuerr::CheckedStatus());
}

}  // namespace zuvarnok
