// SPDX-License-Identifier: MIT
#include "session/VarnokSession.h"

#include <charconv>

#include "session/NumberingFull.h"
#include "session/SessionName.h"
#include "session/SupportedDevicesFactory.h"
#include "session/SysAPIFactory.h"
#include "session/TDAQFactory.h"
#include "session/TextOutput.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/DeviceManagement.h"
#include "zuslid/MirProductRegistration.h"

namespace zuvarnok {

namespace {

// A device's channel: its index as decimal text ("%d"), kept on the stack.
class IndexText {
 public:
  // to_chars writes no terminator, so one byte is held back for it; the longest index,
  // "-2147483648", takes the other 11.
  explicit IndexText(int32_t index) { *std::to_chars(text_, text_ + sizeof text_ - 1, index).ptr = '\0'; }
  const char* c_str() const { return text_; }

 private:
  char text_[12];
};

}  // namespace

// The two session attributes start at 0 and get their values at the end, once the factories for
// this kind have filled the device list. An index is checked against that count.
VarnokSession::VarnokSession(const std::string& driverName, SessionKind kind)
    : registry_(zuerr::codes::kAttributeNotFound, zuerr::codes::kWrongAttributeType,
                zuerr::codes::kSoftwareFault),
      deviceCount_(attr::kDeviceCount, "", 0, 0),
      sessionKind_(attr::kSessionKind, "", 0, 0),
      kind_(kind),
      registrations_(std::make_shared<zuslid::MirProductRegistration>(driverName)) {
  const FactoryContext context{driverName, devices_, registry_, registrations_.get(), driverVersions_,
                               numbers_};
  sysApiFactory_ = std::make_unique<SysAPIFactory>(context);
  tdaqFactory_ = std::make_unique<TDAQFactory>(context);
  supportedFactory_ = std::make_unique<SupportedDevicesFactory>(context);
  name_ = freshSessionName();
  registry_.add(deviceCount_);
  registry_.add(sessionKind_);

  // One counter runs through both fills, so the second factory goes on from where the first
  // stopped; swapping the calls would change the indices callers see.
  uint32_t counter = 0;
  if (kind == SessionKind::kInstalledDevices) {
    tdaqFactory_->fill(counter);
    sysApiFactory_->fill(counter);
    // Runs after both fills and before the count below, which takes a device still at
    // kNumberUnknown as one left without a number.
    numbers_.assign();
    uint32_t withoutNumber = 0;
    for (const auto& device : devices_) {
      withoutNumber += device->unsignedAttribute(attr::kDeviceNumber) == zuslid::DeviceManagement::kNumberUnknown;
    }
    reportNumberingFull(withoutNumber);
  } else {
    supportedFactory_->fill(counter);
  }
  deviceCount_.set(static_cast<uint32_t>(devices_.size()));
  sessionKind_.set(static_cast<uint32_t>(kind));
  driverVersions_ = DriverVersions();  // read again at the next open only
}

// Defaulted here because the header only forward-declares the factories, and unique_ptr needs
// their complete types to delete them.
VarnokSession::~VarnokSession() = default;

void VarnokSession::recordIndexOutOfRange(int line, zuerr::Status& failure) {
  zuerr::Failure(zuerr::codes::kIndexOutOfRange, "-250202", {"session/VarnokSession", line})
      .usage("Max Index", deviceCount() - 1)
      .recordInto(failure);
}

// A negative index passes the bounds check and reaches the registry as a channel such as "-1". On
// failure *value stays unwritten, so `failure` must come in with code 0.
void VarnokSession::readViInt32(int32_t index, int32_t identifier, int32_t* value, zuerr::Status& failure) {
  if (index >= static_cast<int32_t>(deviceCount())) return recordIndexOutOfRange(72, failure);
  const IndexText channel(index);
  const uint32_t read = registry_.readUnsigned(static_cast<uint32_t>(identifier), channel.c_str(), failure);
  if (failure.code == 0) *value = static_cast<int32_t>(read);
}

int32_t VarnokSession::readViString(int32_t index, int32_t identifier, int32_t bufferSize, char* buffer,
                                    zuerr::Status& failure) {
  // Declared outside the branch below because the registry may build the text here, and `text`
  // must stay valid until copyTextOut has run.
  std::string scratch;
  std::string_view text;
  const size_t slot = DeviceRecord::heldSlot(static_cast<uint32_t>(identifier), true);
  // The inline getter also sends a driver version the record does hold this way, so the record is
  // tried again before the registry.
  if (const DeviceRecord* record = heldBy(index, slot)) {
    text = record->AttributeBlock::textValue(slot);
  } else {
    if (index >= static_cast<int32_t>(deviceCount())) {
      recordIndexOutOfRange(79, failure);
      return failure.code;
    }
    const IndexText channel(index);
    text = registry_.readText(static_cast<uint32_t>(identifier), channel.c_str(), scratch, failure);
    if (failure.code != 0) return failure.code;
  }
  // Both ways of getting the text meet here, so the check covers either. The negative code
  // returned cannot be mistaken for a size, which copyTextOut gives as 0 or a positive number.
  if (static_cast<uint32_t>(identifier) == attr::kDriverVersion && text == kNotAvailableText) {
    // Carries the same value as "Max Index" would; callers only need the label.
    zuerr::Failure(zuerr::codes::kDriverVersionNotSet, "-250204", {"session/VarnokSession", 85})
        .usage("Driver Version Not Set", deviceCount() - 1)
        .recordInto(failure);
    return failure.code;
  }
  return copyTextOut(text, bufferSize, buffer);
}

uint32_t VarnokSession::readUnsigned(uint32_t identifier, const char* channel) {
  return registry_.readUnsigned(identifier, channel);
}

std::string VarnokSession::readText(uint32_t identifier, const char* channel) {
  std::string scratch;
  // The copy lets the result outlive `scratch`, which the returned view may point into.
  return std::string(registry_.readText(identifier, channel, scratch));
}

bool VarnokSession::isConfigurationCurrent() {
  // Nonzero means a supported-devices session, which asks its own factory; an installed one
  // compares the views of the two factories that filled it.
  if (readUnsigned(attr::kSessionKind, "") != 0) return supportedFactory_->isConfigurationCurrent();
  return isCurrent(configurationView());
}

VarnokSession::ConfigurationView VarnokSession::configurationView() const {
  return {tdaqFactory_->view(), sysApiFactory_->viewStamp()};
}

bool VarnokSession::isCurrent(const ConfigurationView& view) {
  // The service is asked only when the query library's view is still current.
  return TDAQFactory::isCurrent(view.queryLibrary) && SysAPIFactory::isCurrent(view.serviceStamp);
}

bool VarnokSession::isKeptViewCurrent(const ConfigurationView& view) {
  return TDAQFactory::isCurrent(view.queryLibrary) && SysAPIFactory::isKeptViewCurrent(view.serviceStamp);
}

bool VarnokSession::listsEveryDriver() const {
  // A supported-devices session is refused here even when the registrations kept every record.
  return kind_ == SessionKind::kInstalledDevices && registrations_->keptEveryRecord();
}

}  // namespace zuvarnok
