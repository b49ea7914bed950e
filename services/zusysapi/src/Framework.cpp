// SPDX-License-Identifier: MIT
#include "Framework.h"

#include <vector>

#include "Enumerator.h"
#include "Expert.h"
#include "ExpertNames.h"
#include "Filter.h"
#include "Guarded.h"
#include "LastFailure.h"
#include "NoCase.h"
#include "Resource.h"
#include "ServiceSwitches.h"
#include "WideText.h"
#include "descriptions/DeviceDirectory.h"
#include "hardware/HardwareExpert.h"

namespace zusys {

namespace {

// Answers the framework's calls from the description files, the hardware and the service switches,
// which are loaded afresh for each call that heeds them. A listing travels between calls on one
// thread: lookForChanges or glanceForChanges leaves it in looked_, enumerateExperts takes it from
// there or makes a new one, and findResources gets it through handover_. The operations do their
// work inside guarded, which turns exceptions into result codes. Changes seen by the watching are
// counted in changes_ and passed on to the hub.
std::vector<std::string> offeredExperts(const DeviceListing& listing) {
  std::vector<std::string> names(std::begin(kBuiltInExperts), std::end(kBuiltInExperts));
  for (const auto& device : listing.devices) {
    bool known = false;
    for (const auto& name : names) known = known || equalsNoCase(name, device->expert);
    // Without regard to case the first spelling wins, so a device that writes a built-in expert in
    // other letters adds no second name.
    if (!known) names.push_back(device->expert);
  }
  return names;
}

}  // namespace

Framework::Framework(std::filesystem::path root, bool onDemand)
    : root_(std::move(root)),
      hub_(std::make_shared<NotificationHub>()),
      changes_(std::make_shared<std::atomic<uint64_t>>(0)) {
  // Counted before the handlers hear of it: a search that follows their
  // handling never takes the hardware expert's scan from before it.
  watching_ = std::make_unique<ServiceWatching>(root_, onDemand,
                                                [hub = hub_, changes = changes_](uint32_t change) {
                                                  changes->fetch_add(1);
                                                  hub->notifyAll(change);
                                                });
  // The callback keeps a raw pointer to the watching, so watching_ must be set before this and
  // outlive it. The monitor is asked for only when the callback runs, not here.
  hardware_ = std::make_unique<HardwareExpert>(
      [watching = watching_.get()]() -> HardwareMonitor& { return watching->startedMonitor(); }, *changes_);
}

ZuSysResult Framework::QueryInterface(const ZuSysGuid& iid, void** out) {
  // The cast is needed because the second base lies at another address within the object. Both
  // bases share one reference count, since Framework's AddRef and Release forward to ComObject.
  if (out != nullptr && iid == ImxSysChangeCheck::kIid) {
    *out = static_cast<ImxSysChangeCheck*>(this);
    AddRef();
    return kZuSysOk;
  }
  return ComObject::QueryInterface(iid, out);
}

ZuSysResult Framework::checkForChanges() {
  return guarded("checkForChanges", [&] {
    watching_->check();
    return kZuSysOk;
  });
}

// Before it watches, the look is a listing: the search that follows on this
// thread takes it, so that the view it serves is the one just looked at.
ZuSysResult Framework::lookForChanges() {
  return guarded("lookForChanges", [&] {
    // Without a listing from the watching, looked_ is left as it was.
    if (auto listing = watching_->look()) looked_.give(std::move(listing));
    return kZuSysOk;
  });
}

ZuSysResult Framework::glanceForChanges() {
  return guarded("glanceForChanges", [&] {
    if (auto listing = watching_->glance()) looked_.give(std::move(listing));
    return kZuSysOk;
  });
}

Framework::~Framework() {
  // Stop first, so that no handler is called once the framework is gone.
  hardware_.reset();
  // Only after hardware_, whose callback reaches into this object. The hub comes last; the
  // watcher's callback shares ownership of it and of the counter, so a late call still finds both
  // alive.
  watching_.reset();
  hub_->clear();
}

ZuSysResult Framework::findResources(const char16_t* scope, uint32_t mode, ImxSysFilter* filter,
                                     ImxSysEnumerator** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  return guarded("findResources", [&] {
    // Taken whatever the answer, so that it serves no later search.
    std::shared_ptr<const DeviceListing> listing = handover_.take();
    if (scope == nullptr) return kZuSysNullPointer;
    const auto experts = parseScope(utf16ToUtf8(scope));
    if (!experts || mode != kZuSysFindAll) return kZuSysInvalidArgument;
    Filter::Conditions conditions;
    if (filter != nullptr) {
      // The conditions are read from the Filter class itself, not through the interface, so
      // another implementation of ImxSysFilter is refused. A null filter leaves the conditions
      // empty, and then every device matches.
      const auto* ours = dynamic_cast<const Filter*>(filter);
      if (ours == nullptr) return kZuSysInvalidArgument;
      conditions = ours->conditions();
    }
    const ServiceSwitches switches = loadServiceSwitches(root_);
    // A switch that is set decides the result after the argument checks and before any listing;
    // *out stays null even if the switch holds kZuSysOk.
    if (switches.findResources) return *switches.findResources;

    // A handed-over listing is const and may be shared, so its vector is copied; the descriptions
    // themselves are not, only the references to them.
    std::vector<std::shared_ptr<const DeviceDescription>> devices =
        listing ? listing->devices : watching_->list().devices;
    listing.reset();
    // The hardware is asked only if the scope admits its expert. Its devices are appended, so
    // those from description files come first in the result.
    if (admits(*experts, kHardwareExpert)) {
      auto hardware = hardware_->devices(root_);
      devices.insert(devices.end(), std::make_move_iterator(hardware.begin()),
                     std::make_move_iterator(hardware.end()));
    }
    std::vector<ComRef<ImxSysUnknown>> found;
    for (auto& device : devices) {
      // The description is moved into its Resource only once both tests have passed; its slot in
      // devices is not used again.
      if (admits(*experts, device->expert) && Filter::matches(conditions, *device))
        found.push_back(ComRef<ImxSysUnknown>::adopt(new Resource(std::move(device))));
    }
    *out = new Enumerator(std::move(found), switches.next, switches.nextFailAfter);
    return kZuSysOk;
  });
}

ZuSysResult Framework::enumerateExperts(const char16_t* filter, ImxSysEnumerator** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  return guarded("enumerateExperts", [&] {
    const ServiceSwitches switches = loadServiceSwitches(root_);
    if (switches.enumerateExperts) return *switches.enumerateExperts;
    const std::vector<std::string> wanted = splitExpertList(utf16ToUtf8(filter));
    std::vector<ComRef<ImxSysUnknown>> experts;
    std::shared_ptr<const DeviceListing> listing = looked_.take();
    if (!listing) listing = std::make_shared<const DeviceListing>(watching_->list());
    // Built-in experts come first, then the others in the order their devices are listed.
    for (const auto& name : offeredExperts(*listing)) {
      if (admits(wanted, name))
        experts.push_back(ComRef<ImxSysUnknown>::adopt(
            new Expert(*utf8ToUtf16(name), switches.getExpertName)));
    }
    *out = new Enumerator(std::move(experts));
    // The whole listing is handed on, not just the devices of the experts admitted here, because
    // findResources applies its own scope and filter.
    handover_.give(std::move(listing));
    return kZuSysOk;
  });
}

ZuSysResult Framework::createFilter(ImxSysFilter** out) {
  if (out == nullptr) return kZuSysNullPointer;
  *out = nullptr;
  return guarded("createFilter", [&] {
    const ServiceSwitches switches = loadServiceSwitches(root_);
    if (switches.createFilter) return *switches.createFilter;
    *out = new Filter();
    return kZuSysOk;
  });
}

ZuSysResult Framework::getLastFailure(char16_t** path, int32_t* error) {
  if (path == nullptr || error == nullptr) return kZuSysNullPointer;
  *path = nullptr;
  return guarded("getLastFailure", [&] {
    // With no failure remembered, the path is null and *error keeps the caller's value.
    const auto last = lastUnreadable();
    if (!last) return kZuSysPropertyAbsent;
    // A name that is not UTF-8 keeps its bytes, one character each.
    std::u16string wide;
    if (auto strict = utf8ToUtf16(last->path())) {
      wide = std::move(*strict);
    } else {
      // The byte must be unsigned: 0xE9 becomes U+00E9, while a signed char would be extended to
      // 0xFFE9.
      for (const unsigned char byte : last->path()) wide.push_back(byte);
    }
    *path = mallocWide(wide);
    if (*path == nullptr) return kZuSysOutOfMemory;
    *error = last->error();
    return kZuSysOk;
  });
}

ZuSysResult Framework::registerNotificationHandler(const char16_t* /*filter*/,
                                                   ImxSysNotificationHandler* handler,
                                                   uint32_t /*flags*/) {
  if (handler == nullptr) return kZuSysNullPointer;
  return guarded("registerNotificationHandler", [&] {
    const ServiceSwitches switches = loadServiceSwitchesIfReadable(root_);
    if (switches.registerNotificationHandler) return *switches.registerNotificationHandler;
    // Neither the filter nor the flags are looked at, so each handler hears of every change.
    hub_->add(handler);
    return kZuSysOk;
  });
}

}  // namespace zusys
