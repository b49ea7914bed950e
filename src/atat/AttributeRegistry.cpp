#include "atat/AttributeRegistry.h"

#include "platform/compareNoCase.h"
#include "zuerr/Failure.h"

namespace atat {

namespace {
const char* orEmpty(const char* channel) { return channel != nullptr ? channel : ""; }
}  // namespace

bool AttributeRegistry::KeyLess::operator()(const Key& a, const Key& b) const {
  if (a.identifier != b.identifier) return a.identifier < b.identifier;
  return zuhtl::compareNoCase(a.channel.c_str(), b.channel.c_str()) < 0;
}

void AttributeRegistry::add(iattr::AttributeBaseInterface& attribute) {
  const char* channel = orEmpty(attribute.channel());
  auto [it, inserted] = entries_.try_emplace(Key{attribute.identifier(), channel}, &attribute);
  if (!inserted) {
    zuerr::Failure(internalErrorCode_, "errorInternalError", {"atat\\attributes\\AttributeRegistry", __LINE__})
        .attributeKey(attribute.identifier(), channel)
        .comment("The attribute id was already added to the attribute registry.")
        .raise();
  }
}

void AttributeRegistry::remove(iattr::AttributeBaseInterface& attribute) {
  const char* channel = orEmpty(attribute.channel());
  auto it = entries_.find(Key{attribute.identifier(), channel});
  if (it == entries_.end()) {
    zuerr::Failure(internalErrorCode_, "errorInternalError", {"atat\\attributes\\AttributeRegistry", __LINE__})
        .attributeKey(attribute.identifier(), channel)
        .comment("Trying to remove an attribute that was not registered.")
        .raise();
  }
  entries_.erase(it);
}

iattr::AttributeBaseInterface& AttributeRegistry::find(uint32_t identifier, const char* channel) const {
  channel = orEmpty(channel);
  auto it = entries_.find(Key{identifier, channel});
  if (it == entries_.end()) {
    zuerr::Failure(notFoundCode_, "errorAttributeNotFound", {"atat\\attributes\\AttributeRegistry", __LINE__})
        .attributeKey(identifier, channel)
        .raise();
  }
  return *it->second;
}

void AttributeRegistry::raiseWrongType(uint32_t identifier, const char* channel) const {
  zuerr::Failure(wrongTypeCode_, "errorWrongAttributeType", {"atat/attributes/AttributeRegistry", __LINE__})
      .attributeKey(identifier, orEmpty(channel))
      .raise();
}

void AttributeRegistry::setDirty(bool dirty) {
  for (auto& entry : entries_) entry.second->setDirty(dirty);
}

bool AttributeRegistry::isDirty() const {
  for (const auto& entry : entries_) {
    if (entry.second->isDirty()) return true;
  }
  return false;
}

}  // namespace atat
