// SPDX-License-Identifier: MIT
#include "atat/AttributeRegistry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "platform/compareNoCase.h"
#include "zuerr/Failure.h"

namespace atat {

namespace {

// Finds attributes by identifier and channel, ignoring the case of the channel. Single attributes
// are in the ordered map entries_; groups are in groups_, a hash table keyed by channel, where a
// bit mask tells which slots are registered and a shared Layout turns an identifier into a slot.
// Lookups try the groups first, then the map. Both add functions check both stores, so a key
// exists once in the registry.
constexpr const char* kSource = "atat\\attributes\\AttributeRegistry";

const char* orEmpty(const char* channel) { return channel != nullptr ? channel : ""; }


uint32_t bit(size_t slot) { return uint32_t{1} << slot; }

}  // namespace

// Orders by identifier first, then by channel without regard to case, so "Dev1" and "dev1" with
// one identifier are the same key.
bool AttributeRegistry::KeyLess::operator()(const Key& a, const Key& b) const {
  if (a.identifier != b.identifier) return a.identifier < b.identifier;
  return zuhtl::compareNoCase(a.channel.c_str(), b.channel.c_str()) < 0;
}

// Prepares the lookups for one identifier list. For {5, 7, 5}, with both numbers inside the table,
// slotOf gives 0 for 5 and 1 for 7, and repeated has bit 2 set because slot 2 repeats slot 0.
AttributeRegistry::Layout::Layout(std::span<const uint32_t> list) : identifiers(list) {
  slotOf.fill(kNone);
  // The first slot of an identifier, as a scan finds it.
  for (size_t slot = list.size(); slot-- > 0;) {
    if (list[slot] < slotOf.size()) slotOf[list[slot]] = static_cast<uint8_t>(slot);
  }
  for (size_t slot = 0; slot < list.size() && slot < 64; ++slot) {
    if (std::find(list.begin(), list.begin() + slot, list[slot]) != list.begin() + slot) repeated |= uint64_t{1} << slot;
  }
}

bool AttributeRegistry::Layout::repeatsEarlier(size_t slot) const {
  // The mask covers the first 64 slots; later ones are searched for on demand.
  if (slot < 64) return (repeated & (uint64_t{1} << slot)) != 0;
  return std::find(identifiers.begin(), identifiers.begin() + slot, identifiers[slot]) != identifiers.begin() + slot;
}

// Small identifiers are looked up directly, larger ones by a scan. A miss gives the length of the
// list, which is no valid slot.
size_t AttributeRegistry::Layout::find(uint32_t identifier) const {
  if (identifier < slotOf.size()) return slotOf[identifier] == kNone ? identifiers.size() : slotOf[identifier];
  size_t slot = 0;
  while (slot < identifiers.size() && identifiers[slot] != identifier) ++slot;
  return slot;
}

// Groups with the same static list share one layout. Lists are compared by address and length, not
// by content, so equal copies get layouts of their own. The result is an index, which stays valid
// when layouts_ grows.
uint32_t AttributeRegistry::layoutOf(std::span<const uint32_t> identifiers) {
  for (size_t i = 0; i < layouts_.size(); ++i) {
    const std::span<const uint32_t> known = layouts_[i].identifiers;
    if (known.data() == identifiers.data() && known.size() == identifiers.size()) return static_cast<uint32_t>(i);
  }
  layouts_.emplace_back(identifiers);
  return static_cast<uint32_t>(layouts_.size() - 1);
}

const AttributeRegistry::GroupEntry* AttributeRegistry::findGrouped(uint32_t identifier, const char* channel,
                                                                     size_t& slot) const {
  // Spares the hashing of the channel when there are no groups.
  if (groupCount_ == 0) return nullptr;
  return findGrouped(identifier, channel, zuhtl::hashNoCase(channel), slot);
}

// Probes from the hash's home position to the first empty entry. The table size is a power of two,
// so the mask replaces a division, and add keeps at least half of the entries empty, so the loop
// ends. Several groups may share a channel, so a group without the identifier does not stop the
// search. slot may be changed even when the result is null.
const AttributeRegistry::GroupEntry* AttributeRegistry::findGrouped(uint32_t identifier, const char* channel,
                                                                     uint64_t hash, size_t& slot) const {
  if (groupCount_ == 0) return nullptr;
  const size_t mask = groups_.size() - 1;
  for (size_t at = hash & mask; groups_[at].group != nullptr; at = (at + 1) & mask) {
    const GroupEntry& entry = groups_[at];
    if (entry.hash != hash || zuhtl::compareNoCase(entry.group->channel(), channel) != 0) continue;
    // Identifiers are unique within a group (add refuses a repeat).
    slot = layouts_[entry.layout].find(identifier);
    // Rejects a miss as well: with three identifiers registered is 7, and a miss gives slot 3,
    // whose bit 8 is not set. With 32 identifiers a miss gives 32, which the first test stops
    // before the shift.
    if (slot < 32 && (entry.registered & bit(slot)) != 0) return &entry;
  }
  return nullptr;
}

AttributeRegistry::GroupEntry* AttributeRegistry::findGrouped(uint32_t identifier, const char* channel,
                                                               size_t& slot) {
  // The cast is sound because the entry belongs to this registry, which is not const here.
  return const_cast<GroupEntry*>(std::as_const(*this).findGrouped(identifier, channel, slot));
}

void AttributeRegistry::raiseDuplicate(uint32_t identifier, const char* channel) const {
  zuerr::Failure(internalErrorCode_, "errorInternalError", {kSource, 51})
      .attributeKey(identifier, channel)
      .comment("The attribute id was already added to the attribute registry.")
      .raise();
}

// Stores the attribute's address and takes no ownership. The groups are checked first, since the
// map cannot notice a key that a group holds.
void AttributeRegistry::add(iattr::AttributeBaseInterface& attribute) {
  const char* channel = orEmpty(attribute.channel());
  size_t slot = 0;
  if (findGrouped(attribute.identifier(), channel, slot) != nullptr) raiseDuplicate(attribute.identifier(), channel);
  auto [it, inserted] = entries_.try_emplace(Key{attribute.identifier(), channel}, &attribute);
  if (!inserted) raiseDuplicate(attribute.identifier(), channel);
}

// Registers a whole group or nothing: each identifier is checked against the group itself, the
// single attributes and the other groups of the channel before the table changes. A duplicate is
// raised with the hash table as it was.
void AttributeRegistry::add(AttributeGroup& group) {
  const char* channel = orEmpty(group.channel());
  const std::span<const uint32_t> identifiers = group.identifiers();
  const uint32_t layout = layoutOf(identifiers);
  const uint64_t hash = zuhtl::hashNoCase(channel);
  // The groups of this channel, found once for all the identifiers.
  std::vector<const GroupEntry*> sameChannel;
  if (groupCount_ != 0) {
    const size_t mask = groups_.size() - 1;
    for (size_t at = hash & mask; groups_[at].group != nullptr; at = (at + 1) & mask) {
      const GroupEntry& entry = groups_[at];
      if (entry.hash == hash && zuhtl::compareNoCase(entry.group->channel(), channel) == 0) sameChannel.push_back(&entry);
    }
  }
  // One key serves all identifiers, so the channel is copied once, and not at all when there are
  // no single attributes to compare with.
  Key alone{0, entries_.empty() ? std::string() : std::string(channel)};
  for (size_t i = 0; i < identifiers.size(); ++i) {
    // An identifier twice in the group is the same key twice.
    bool taken = layouts_[layout].repeatsEarlier(i);
    if (!taken && !entries_.empty()) {
      alone.identifier = identifiers[i];
      taken = entries_.count(alone) != 0;
    }
    for (size_t k = 0; !taken && k < sameChannel.size(); ++k) {
      const size_t slot = layouts_[sameChannel[k]->layout].find(identifiers[i]);
      taken = slot < 32 && (sameChannel[k]->registered & bit(slot)) != 0;
    }
    if (taken) raiseDuplicate(identifiers[i], channel);
  }
  // Keeps the table at most half full. It starts at 16 entries; the eighth group still fits, as 8
  // * 2 is not above 16, and the ninth gives 18 and doubles the table to 32.
  if ((groupCount_ + 1) * 2 > groups_.size()) {
    std::vector<GroupEntry> grown(groups_.empty() ? 16 : groups_.size() * 2);
    for (const GroupEntry& entry : groups_) {
      if (entry.group == nullptr) continue;
      // Positions depend on the table size, so each entry is placed again by its stored hash,
      // without reading the channel.
      size_t at = entry.hash & (grown.size() - 1);
      while (grown[at].group != nullptr) at = (at + 1) & (grown.size() - 1);
      grown[at] = entry;
    }
    groups_.swap(grown);
  }
  size_t at = hash & (groups_.size() - 1);
  while (groups_[at].group != nullptr) at = (at + 1) & (groups_.size() - 1);
  // One bit for each identifier: three give 8 - 1 = 7. A full 32 needs its own case, because
  // shifting a 32-bit value by 32 is undefined.
  const uint32_t all = identifiers.size() == 32 ? ~uint32_t{0} : bit(identifiers.size()) - 1;
  // Keeps only the group's address. Later lookups and setDirty call the group through it, so the
  // group must stay alive while the registry is in use.
  groups_[at] = GroupEntry{hash, &group, all, layout};
  ++groupCount_;
}

// Works by key, first in the map, then in the groups. Raises an internal error when neither holds
// the key.
void AttributeRegistry::remove(iattr::AttributeBaseInterface& attribute) {
  const char* channel = orEmpty(attribute.channel());
  auto it = entries_.find(Key{attribute.identifier(), channel});
  if (it != entries_.end()) {
    entries_.erase(it);
    return;
  }
  size_t slot = 0;
  if (GroupEntry* entry = findGrouped(attribute.identifier(), channel, slot)) {
    // Clears the bit but keeps the entry: emptying it would break the probe chain for groups
    // placed behind it. For the same reason groupCount_ stays as it is.
    entry->registered &= ~bit(slot);
    return;
  }
  zuerr::Failure(internalErrorCode_, "errorInternalError", {kSource, 108})
      .attributeKey(attribute.identifier(), channel)
      .comment("Trying to remove an attribute that was not registered.")
      .raise();
}

// Writes the failure into the caller's Status without throwing; raiseNotFound throws the same
// failure. recordWrongType and raiseWrongType are paired in the same way.
void AttributeRegistry::recordNotFound(uint32_t identifier, const char* channel, zuerr::Status& failure) const {
  zuerr::Failure(notFoundCode_, "errorAttributeNotFound", {kSource, 115})
      .attributeKey(identifier, channel)
      .recordInto(failure);
}

void AttributeRegistry::raiseNotFound(uint32_t identifier, const char* channel) const {
  zuerr::Status failure;
  recordNotFound(identifier, channel, failure);
  throw zuerr::Exception(std::move(failure));
}

iattr::AttributeBaseInterface* AttributeRegistry::findAlone(uint32_t identifier, const char* channel) const {
  auto it = entries_.find(Key{identifier, channel});
  return it == entries_.end() ? nullptr : it->second;
}

// For a grouped attribute this makes the group create an object on first use. The read functions
// take the value from the group directly and avoid that.
iattr::AttributeBaseInterface& AttributeRegistry::find(uint32_t identifier, const char* channel) const {
  channel = orEmpty(channel);
  size_t slot = 0;
  if (const GroupEntry* entry = findGrouped(identifier, channel, slot)) return entry->group->attribute(slot);
  iattr::AttributeBaseInterface* alone = findAlone(identifier, channel);
  if (alone == nullptr) raiseNotFound(identifier, channel);
  return *alone;
}

// Returns 0 on failure, which is also a valid value, so the caller has to look at failure to tell
// them apart.
uint32_t AttributeRegistry::readUnsigned(uint32_t identifier, const char* channel, zuerr::Status& failure) const {
  channel = orEmpty(channel);
  size_t slot = 0;
  if (const GroupEntry* entry = findGrouped(identifier, channel, slot)) {
    if (entry->group->isText(slot)) {
      recordWrongType(identifier, channel, failure);
      return 0;
    }
    return entry->group->unsignedValue(slot);
  }
  iattr::AttributeBaseInterface* alone = findAlone(identifier, channel);
  // typed is null both for a missing attribute and for one of another type; alone then decides
  // which failure to record.
  auto* typed = alone != nullptr ? typedOf<uint32_t>(*alone) : nullptr;
  if (typed == nullptr) {
    if (alone == nullptr) recordNotFound(identifier, channel, failure);
    else recordWrongType(identifier, channel, failure);
    return 0;
  }
  return typed->read();
}

// The result points either into the group's storage or into scratch, so it is valid only until the
// attribute is set again or scratch changes. scratch is untouched for grouped attributes and on
// failure.
std::string_view AttributeRegistry::readText(uint32_t identifier, const char* channel, std::string& scratch,
                                             zuerr::Status& failure) const {
  channel = orEmpty(channel);
  size_t slot = 0;
  if (const GroupEntry* entry = findGrouped(identifier, channel, slot)) {
    if (!entry->group->isText(slot)) {
      recordWrongType(identifier, channel, failure);
      return {};
    }
    return entry->group->textValue(slot);
  }
  iattr::AttributeBaseInterface* alone = findAlone(identifier, channel);
  auto* typed = alone != nullptr ? typedOf<std::string>(*alone) : nullptr;
  if (typed == nullptr) {
    if (alone == nullptr) recordNotFound(identifier, channel, failure);
    else recordWrongType(identifier, channel, failure);
    return {};
  }
  // read returns a temporary string, so it is kept in scratch for the returned view to refer to.
  scratch = typed->read();
  return scratch;
}

// Throws what the overload above records. It starts from a fresh Status, so an older failure
// cannot be mistaken for one of this read.
uint32_t AttributeRegistry::readUnsigned(uint32_t identifier, const char* channel) const {
  zuerr::Status failure;
  const uint32_t value = readUnsigned(identifier, channel, failure);
  if (failure.code != 0) throw zuerr::Exception(std::move(failure));
  return value;
}

std::string_view AttributeRegistry::readText(uint32_t identifier, const char* channel, std::string& scratch) const {
  zuerr::Status failure;
  const std::string_view text = readText(identifier, channel, scratch, failure);
  if (failure.code != 0) throw zuerr::Exception(std::move(failure));
  return text;
}

void AttributeRegistry::recordWrongType(uint32_t identifier, const char* channel, zuerr::Status& failure) const {
  zuerr::Failure(wrongTypeCode_, "errorWrongAttributeType", {"atat/attributes/AttributeRegistry", 151})
      .attributeKey(identifier, orEmpty(channel))
      .recordInto(failure);
}

void AttributeRegistry::raiseWrongType(uint32_t identifier, const char* channel) const {
  zuerr::Status failure;
  recordWrongType(identifier, channel, failure);
  throw zuerr::Exception(std::move(failure));
}

// Every attribute is visited; neither result depends on the order.
void AttributeRegistry::setDirty(bool dirty) {
  for (auto& entry : entries_) entry.second->setDirty(dirty);
  for (GroupEntry& entry : groups_) {
    if (entry.group == nullptr) continue;
    for (size_t slot = 0; slot < entry.group->identifiers().size(); ++slot) {
      // Slots that were removed from the registry keep their flag, even though their group is
      // still in the table.
      if ((entry.registered & bit(slot)) != 0) entry.group->setDirty(slot, dirty);
    }
  }
}

// Stops at the first dirty attribute and, like setDirty, passes over slots that are no longer
// registered.
bool AttributeRegistry::isDirty() const {
  for (const auto& entry : entries_) {
    if (entry.second->isDirty()) return true;
  }
  for (const GroupEntry& entry : groups_) {
    if (entry.group == nullptr) continue;
    for (size_t slot = 0; slot < entry.group->identifiers().size(); ++slot) {
      if ((entry.registered & bit(slot)) != 0 && entry.group->isDirty(slot)) return true;
    }
  }
  return false;
}

size_t AttributeRegistry::size() const {
  size_t count = entries_.size();
  // Counts registered slots, not groups: a group of three with one removed has mask 5, for
  // example, and adds 2. Empty entries should carry no bits and so add nothing.
  for (const GroupEntry& entry : groups_) count += static_cast<size_t>(std::popcount(entry.registered));
  return count;
}

}  // namespace atat
