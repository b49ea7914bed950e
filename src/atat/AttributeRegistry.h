// SPDX-License-Identifier: MIT
#pragma once
// All attributes of a session, keyed by (identifier, channel); channels
// compare without regard to case. The registry does not own attributes.
// An attribute is registered alone, or with its group (AttributeGroup),
// whose attributes are found by the same keys.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "atat/AttributeGroup.h"
#include "atat/iattr/AttributeInterfaces.h"
#include "zuerr/Status.h"

namespace atat {

template <typename Item>
class RegistryInterface {
 public:
  virtual ~RegistryInterface() = default;
  virtual void add(Item item) = 0;
  virtual void remove(Item item) = 0;
};

class AttributeRegistry : public RegistryInterface<iattr::AttributeBaseInterface&>,
                          public iattr::DirtyableInterface {
 public:
  AttributeRegistry(int32_t notFoundCode, int32_t wrongTypeCode, int32_t internalErrorCode)
      : notFoundCode_(notFoundCode), wrongTypeCode_(wrongTypeCode), internalErrorCode_(internalErrorCode) {}

  void add(iattr::AttributeBaseInterface& attribute) override;
  // Registers every attribute of the group, or none: fails like add on
  // the first key already registered.
  void add(AttributeGroup& group);
  // Removes the entry of the attribute's key, whether alone or in a group.
  void remove(iattr::AttributeBaseInterface& attribute) override;
  iattr::AttributeBaseInterface& find(uint32_t identifier, const char* channel) const;

  template <typename T>
  iattr::PublicAPIAttributeInterface<T>& findTyped(uint32_t identifier, const char* channel) const {
    auto* typed = typedOf<T>(find(identifier, channel));
    if (typed == nullptr) raiseWrongType(identifier, channel);
    return *typed;
  }

  // findTyped(...).read() with the same failures, reading a grouped
  // attribute in place. A text is copied to scratch only when it is not
  // grouped; the view is valid until the attribute or scratch changes.
  uint32_t readUnsigned(uint32_t identifier, const char* channel) const;
  std::string_view readText(uint32_t identifier, const char* channel, std::string& scratch) const;
  // The same, a missing attribute or one of another type recorded in
  // `failure` as the forms above raise it (the result is then 0 or empty):
  // the getters report these common failures without an exception.
  uint32_t readUnsigned(uint32_t identifier, const char* channel, zuerr::Status& failure) const;
  std::string_view readText(uint32_t identifier, const char* channel, std::string& scratch,
                            zuerr::Status& failure) const;

  void setDirty(bool dirty) override;
  bool isDirty() const override;
  size_t size() const;

 private:
  struct Key {
    uint32_t identifier;
    std::string channel;
  };
  struct KeyLess {
    bool operator()(const Key& a, const Key& b) const;
  };
  // A registered group and which of its slots are still registered.
  struct GroupEntry {
    uint64_t hash = 0;
    AttributeGroup* group = nullptr;  // null: a free slot of the index
    uint32_t registered = 0;
    uint32_t layout = 0;  // in layouts_
  };
  // The identifiers of groups that share one static list (every device
  // record of a session), with the slot of each small identifier, so that
  // a lookup does not scan the list.
  struct Layout {
    static constexpr uint8_t kNone = 0xFF;
    std::span<const uint32_t> identifiers;
    std::array<uint8_t, 64> slotOf;
    // Bit i: identifiers[i] is in the list before i (of the first 64).
    uint64_t repeated = 0;
    explicit Layout(std::span<const uint32_t> list);
    // The slot of identifier, or identifiers.size() when there is none.
    size_t find(uint32_t identifier) const;
    // Whether identifiers[slot] is in the list before slot.
    bool repeatsEarlier(size_t slot) const;
  };
  uint32_t layoutOf(std::span<const uint32_t> identifiers);

  // The group entry and slot registered under the key, or null.
  const GroupEntry* findGrouped(uint32_t identifier, const char* channel, size_t& slot) const;
  // With hash the channel's hashNoCase.
  const GroupEntry* findGrouped(uint32_t identifier, const char* channel, uint64_t hash, size_t& slot) const;
  GroupEntry* findGrouped(uint32_t identifier, const char* channel, size_t& slot);
  [[noreturn]] void raiseDuplicate(uint32_t identifier, const char* channel) const;
  [[noreturn]] void raiseNotFound(uint32_t identifier, const char* channel) const;
  [[noreturn]] void raiseWrongType(uint32_t identifier, const char* channel) const;
  void recordNotFound(uint32_t identifier, const char* channel, zuerr::Status& failure) const;
  void recordWrongType(uint32_t identifier, const char* channel, zuerr::Status& failure) const;
  // The attribute registered alone under the key, or null.
  iattr::AttributeBaseInterface* findAlone(uint32_t identifier, const char* channel) const;
  template <typename T>
  static iattr::PublicAPIAttributeInterface<T>* typedOf(iattr::AttributeBaseInterface& found) {
    auto* typed = static_cast<iattr::PublicAPIAttributeInterface<T>*>(found.publicInterface(&iattr::kValueTypeTag<T>));
    // Attributes of other implementations may not know their type.
    if (typed == nullptr) typed = dynamic_cast<iattr::PublicAPIAttributeInterface<T>*>(&found);
    return typed;
  }

  int32_t notFoundCode_;
  int32_t wrongTypeCode_;
  int32_t internalErrorCode_;
  std::map<Key, iattr::AttributeBaseInterface*, KeyLess> entries_;
  // Open addressing by the folded hash of the channel (hashNoCase), so
  // that a lookup compares channels only with groups of its own channel.
  // Groups stay once added; at most half the slots are taken.
  std::vector<GroupEntry> groups_;
  size_t groupCount_ = 0;
  std::vector<Layout> layouts_;
};

}  // namespace atat
