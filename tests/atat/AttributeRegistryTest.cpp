// SPDX-License-Identifier: MIT
#include "atat/AttributeRegistry.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <string>

#include "atat/Attribute.h"
#include "atat/AttributeBlock.h"
#include "zuerr/Exception.h"

namespace {

// Checks how attributes are registered, found by identifier and channel, read, marked dirty and
// removed, first singly and then as blocks that register several keys in one call. Each registry
// made here is given its failure codes: -250203 for a key not found, -250207 for a wrong type, and
// -52003 for a key already added or a removal of one not registered. The registry works on the
// caller's own objects, so a value set on an attribute shows through the registry, and clearing
// the dirty mark there clears it on the attribute. Failures are caught as a code and a context
// text, which the tests search.
atat::AttributeRegistry makeRegistry() { return atat::AttributeRegistry(-250203, -250207, -52003); }

// Runs f and turns a zuerr::Exception into its code and context text. A call that does not throw
// gives 0 and an empty text, so a test expecting a failure fails on the code; exceptions of other
// types pass through.
template <typename F>
std::pair<int32_t, std::string> failure(F f) {
  try {
    f();
  } catch (const zuerr::Exception& e) {
    return {e.code(), e.status().contextText()};
  }
  return {0, ""};
}

struct FailureCase {
  const char* what;
  int32_t code;
  // Searched for as a part of the context text, not compared with the whole of it.
  const char* constant;
  std::function<void()> call;
};

// Each call fails with its code and constant, and names the key by usage.
void expectFailures(std::initializer_list<FailureCase> cases, const char* usage) {
  for (const auto& c : cases) {
    auto [code, context] = failure(c.call);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_NE(context.find(c.constant), std::string::npos) << c.what;
    EXPECT_NE(context.find(usage), std::string::npos) << c.what;
  }
}

}  // namespace

TEST(AttributeRegistry, KeysByIdentifierAndChannelIgnoringCase) {
  auto registry = makeRegistry();
  // One identifier with channel "" and with "0" makes two keys: an empty channel does not stand
  // for channel 0.
  atat::UnsignedAttribute empty(1, nullptr, 0, 10), zero(1, "0", 0, 20), upper(2, "Ab", 0, 30);
  registry.add(empty);
  registry.add(zero);
  registry.add(upper);
  EXPECT_EQ(registry.findTyped<uint32_t>(1, "").read(), 10u);
  EXPECT_EQ(registry.findTyped<uint32_t>(1, "0").read(), 20u);
  EXPECT_EQ(registry.findTyped<uint32_t>(2, "aB").read(), 30u);

  // "AB" differs from the registered "Ab" only in case, so it is the same key. The context below
  // shows the refused attribute's spelling, "AB".
  atat::UnsignedAttribute sameKey(2, "AB", 0, 0);
  auto [code, context] = failure([&] { registry.add(sameKey); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find("The attribute id was already added to the attribute registry."), std::string::npos);
  EXPECT_NE(context.find(R"("usage":"kUsageTypeChannelName","value":"AB")"), std::string::npos);
}

TEST(AttributeRegistry, FindFailures) {
  auto registry = makeRegistry();
  atat::TextAttribute text(5, "3", 0, "hello");
  registry.add(text);
  expectFailures(
      {
          {"wrong type", -250207, "errorWrongAttributeType", [&] { registry.findTyped<uint32_t>(5, "3"); }},
          {"missing", -250203, "errorAttributeNotFound", [&] { registry.findTyped<uint32_t>(6, "3"); }},
          {"other channel", -250203, "errorAttributeNotFound", [&] { registry.find(5, "-1"); }},
      },
      "kUsageTypeAttributeIdentifier");
  // The failed lookups left the attribute registered and readable.
  EXPECT_EQ(registry.findTyped<std::string>(5, "3").read(), "hello");
}

TEST(AttributeRegistry, RemoveAndDirty) {
  auto registry = makeRegistry();
  atat::UnsignedAttribute a(1, "x", 0, 0);
  registry.add(a);
  EXPECT_FALSE(registry.isDirty());
  // Set on the attribute, not through the registry, which must still report itself dirty below.
  a.set(0xFFFFFFFFu);
  EXPECT_EQ(a.read(), 0xFFFFFFFFu);
  EXPECT_TRUE(registry.isDirty());
  registry.setDirty(false);
  EXPECT_FALSE(a.isDirty());
  registry.remove(a);
  // The second removal has the same code as a duplicate add, -52003; the text is what tells them
  // apart.
  auto [code, context] = failure([&] { registry.remove(a); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find("Trying to remove an attribute that was not registered."), std::string::npos);
}

TEST(AttributeRegistry, ManyDevicesKeepSortedLookup) {
  auto registry = makeRegistry();
  std::vector<std::string> channels;
  for (int i = 0; i < 3000; ++i) channels.push_back(std::to_string(i));
  // Each attribute is allocated on its own, so its address stays the same while the vector grows;
  // the registry is handed references to these objects.
  std::vector<std::unique_ptr<atat::UnsignedAttribute>> attributes;
  // Added from the highest number down, so that lookup cannot rest on keys arriving in ascending
  // order.
  for (int i = 2999; i >= 0; --i) {
    attributes.push_back(std::make_unique<atat::UnsignedAttribute>(14, channels[i].c_str(), 0, i));
    registry.add(*attributes.back());
  }
  // The first, a middle and the last channel; each attribute's value equals its channel number.
  for (int i : {0, 1499, 2999}) EXPECT_EQ(registry.findTyped<uint32_t>(14, channels[i].c_str()).read(), uint32_t(i));
}

namespace {

// Counts the calls around a write and leaves the value alone, so the tests see when a set
// notifies.
template <typename T>
struct CountingSetter : atat::Setter<T> {
  void beforeWrite(iattr::AttributeInterface<T>&) override { ++before; }
  void afterWrite(iattr::AttributeInterface<T>&) override { ++after; }
  int before = 0, after = 0;
};

// Appends a digit per hook, so the text shows both how often the hooks ran and in what order.
template <typename T>
struct CountingGetter : atat::Getter<T> {
  void beforeRead(iattr::AttributeInterface<T>&) override { order += "1"; }
  void prepareRead(iattr::AttributeInterface<T>&) override { order += "2"; }
  std::string order;
};

}  // namespace

TEST(Attribute, SetStoresWhenTheValueOrTheSourceDiffers) {
  CountingSetter<std::string> setter;
  CountingGetter<std::string> getter;
  atat::TextAttribute a(6, "0", 0, "ab", nullptr, &getter, &setter);
  EXPECT_EQ(a.source(), 0u);
  EXPECT_FALSE(a.isDirty());
  struct Case {
    const char* value;
    uint32_t source;
    bool notify;
    bool stores;
    int hooks;  // before and after calls added
  } cases[] = {
      {"ab", 1, true, true, 1},    // the default again, but from another source
      {"ab", 1, true, false, 1},   // same value, same source: only the hooks
      {"AB", 1, true, true, 1},    // byte for byte, not ignoring case
      {"cd", 1, false, true, 0},   // no notification, no hooks
      {"cd", 2, true, true, 1},
  };
  for (const auto& c : cases) {
    // Cleared before each row, so that the dirty mark tells whether this one set stored something.
    a.setDirty(false);
    // The counters run on over the rows; the difference is what this row added.
    const int before = setter.before, after = setter.after;
    a.set(c.value, c.source, c.notify);
    EXPECT_EQ(a.isDirty(), c.stores) << c.value << " " << c.source;
    EXPECT_EQ(a.desired(), c.value);
    EXPECT_EQ(a.coerced(), c.value);
    EXPECT_EQ(a.source(), c.source);
    EXPECT_EQ(setter.before - before, c.hooks) << c.value;
    EXPECT_EQ(setter.after - after, c.hooks) << c.value;
  }
  // The one read runs beforeRead and then prepareRead. "12" and nothing more also shows that
  // desired() and coerced() in the loop ran no getter hook.
  EXPECT_EQ(a.read(), "cd");
  EXPECT_EQ(getter.order, "12");
}

// Without getter and setter, set and read pass the value through unchanged. A set that names no
// source records source 1.
TEST(Attribute, NullChannelIsEmptyAndNullPoliciesKeepValues) {
  atat::UnsignedAttribute a(19, nullptr, 0, 0);
  EXPECT_STREQ(a.channel(), "");
  a.set(0xFFFFFFFFu);
  EXPECT_EQ(a.read(), 0xFFFFFFFFu);
  EXPECT_EQ(a.desired(), 0xFFFFFFFFu);
  EXPECT_EQ(a.source(), 1u);
}

// Attributes kept together in a block and registered as one group: found
// by the same keys as attributes registered alone, with the same failures,
// and behaving like atat::Attribute with the null policies.
namespace {

constexpr std::array<uint32_t, 3> kIdentifiers = {14, 10, 6};  // two unsigned, one text

// Two unsigned slots come first, then one text slot. The slot number is the position in
// kIdentifiers: 0 is identifier 14, 1 is 10 and 2 is 6.
class Block : public atat::AttributeBlock<2, 1> {
 public:
  explicit Block(std::string channel) : AttributeBlock(std::move(channel), kIdentifiers) {}
};

TEST(AttributeGroup, FoundByTheKeysOfItsAttributesWithTheSameFailures) {
  auto registry = makeRegistry();
  Block device("Ab");
  device.setUnsigned(0, 0x1A1);
  device.setText(2, "1.0\n");
  registry.add(device);
  // One add registers a key for each slot, and size() counts keys, not groups.
  EXPECT_EQ(registry.size(), 3u);

  std::string scratch;
  EXPECT_EQ(registry.readUnsigned(14, "aB"), 0x1A1u);
  // Slot 1 was not set, and an unsigned slot starts at 0.
  EXPECT_EQ(registry.readUnsigned(10, "AB"), 0u);
  EXPECT_EQ(registry.readText(6, "ab", scratch), "1.0\n");
  EXPECT_EQ(registry.findTyped<uint32_t>(14, "Ab").read(), 0x1A1u);
  EXPECT_EQ(registry.findTyped<std::string>(6, "Ab").read(), "1.0\n");
  EXPECT_EQ(registry.find(10, "ab").identifier(), 10u);
  // The channel comes back as the block was given it, "Ab", not as the lookup spelled it.
  EXPECT_STREQ(registry.find(10, "ab").channel(), "Ab");

  expectFailures(
      {
          {"text read as unsigned", -250207, "errorWrongAttributeType", [&] { registry.readUnsigned(6, "Ab"); }},
          {"unsigned read as text", -250207, "errorWrongAttributeType",
           [&] { registry.readText(14, "Ab", scratch); }},
          {"typed find of another type", -250207, "errorWrongAttributeType",
           [&] { registry.findTyped<std::string>(10, "Ab"); }},
          {"identifier the group lacks", -250203, "errorAttributeNotFound",
           [&] { registry.readUnsigned(15, "Ab"); }},
          {"other channel", -250203, "errorAttributeNotFound", [&] { registry.find(14, "A"); }},
      },
      "kUsageTypeChannelName");
}

TEST(AttributeGroup, KeysTakenAloneOrByAnotherGroupAreDuplicates) {
  auto registry = makeRegistry();
  atat::UnsignedAttribute alone(10, "7", 0, 5);
  registry.add(alone);
  // The block wants 14, 10 and 6 on channel "7", where 10 is already taken.
  Block clash("7");
  auto [code, context] = failure([&] { registry.add(clash); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find("The attribute id was already added to the attribute registry."), std::string::npos);
  EXPECT_NE(context.find(R"("value":10)"), std::string::npos) << context;
  // Nothing of the refused group was registered.
  EXPECT_EQ(registry.readUnsigned(10, "7"), 5u);
  // 14 stands before the clashing 10 in the list and was free, yet it is not registered: a group
  // is added whole or not at all.
  EXPECT_EQ(failure([&] { registry.readUnsigned(14, "7"); }).first, -250203);

  Block first("8"), second("8");
  registry.add(first);
  EXPECT_EQ(failure([&] { registry.add(second); }).first, -52003);
  // Identifier 6 is the group's third key, so a single attribute clashes with any slot's key, not
  // just the first.
  atat::TextAttribute sameKey(6, "8", 0, "");
  EXPECT_EQ(failure([&] { registry.add(sameKey); }).first, -52003);
  // A different channel, or another identifier on the group's channel, is free.
  Block other("9");
  registry.add(other);
  atat::TextAttribute free(5, "8", 0, "x");
  registry.add(free);
  // One single attribute, three keys each for the blocks on "8" and "9", and the extra attribute
  // 5; the refused ones add nothing.
  EXPECT_EQ(registry.size(), 1u + 3u + 3u + 1u);
}

// A list naming one identifier twice is one key twice; the first key
// taken is the one named, and a refused group registers nothing.
constexpr std::array<uint32_t, 3> kRepeating = {14, 6, 14};

// Identifier 14 stands for slot 0, an unsigned, and for slot 2, a text. The differing types do not
// make the keys different.
class RepeatingBlock : public atat::AttributeBlock<2, 1> {
 public:
  explicit RepeatingBlock(std::string channel) : AttributeBlock(std::move(channel), kRepeating) {}
};

TEST(AttributeGroup, AListNamingAnIdentifierTwiceOrAKeyTakenIsRefusedAtThatKey) {
  auto registry = makeRegistry();
  RepeatingBlock repeating("3");
  auto [code, context] = failure([&] { registry.add(repeating); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find(R"("value":14)"), std::string::npos) << context;
  EXPECT_EQ(registry.size(), 0u);

  // The earlier key of two taken ones is named: 10 alone, 6 by a group.
  atat::UnsignedAttribute alone(10, "4", 0, 1);
  registry.add(alone);
  Block first("4");
  EXPECT_EQ(failure([&] { registry.add(first); }).first, -52003);
  Block other("5");
  registry.add(other);
  // Taking out 14 and 10 leaves the block on channel "5" with only its text key, 6.
  registry.remove(registry.find(14, "5"));
  registry.remove(registry.find(10, "5"));
  Block again("5");
  // 14 and 10 are free again, so the first key taken is the last in the list, 6, and the failure
  // names that one.
  auto [againCode, againContext] = failure([&] { registry.add(again); });
  EXPECT_EQ(againCode, -52003);
  EXPECT_NE(againContext.find(R"("value":6)"), std::string::npos) << againContext;
  // What remains is the single attribute 10 on "4" and key 6 on "5".
  EXPECT_EQ(registry.size(), 1u + 1u);
}

TEST(AttributeGroup, RemovingOneAttributeLeavesTheOthersAndDirtyCoversAll) {
  auto registry = makeRegistry();
  Block device("0");
  registry.add(device);
  atat::UnsignedAttribute count(19, "", 0, 0);
  registry.add(count);
  EXPECT_FALSE(registry.isDirty());
  // A change in one slot of a block is enough to make the whole registry dirty.
  device.setText(2, "x");
  EXPECT_TRUE(registry.isDirty());
  registry.setDirty(false);
  EXPECT_FALSE(device.isDirty(2));
  EXPECT_FALSE(registry.isDirty());
  registry.setDirty(true);
  EXPECT_TRUE(device.isDirty(0) && device.isDirty(1) && count.isDirty());

  // find gives the object of one slot, and removing it frees that key alone; 14 stays readable.
  registry.remove(registry.find(10, "0"));
  EXPECT_EQ(failure([&] { registry.find(10, "0"); }).first, -250203);
  EXPECT_EQ(registry.readUnsigned(14, "0"), 0u);
  // Slot 1 is identifier 10, whose key was just removed, so this is a second removal.
  auto [code, context] = failure([&] { registry.remove(device.attribute(1)); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find("Trying to remove an attribute that was not registered."), std::string::npos);
  // The key is free again for an attribute of its own.
  atat::UnsignedAttribute slot(10, "0", 0, 3);
  registry.add(slot);
  // 3 is the new attribute's value; the block's own slot 1 was left at 0.
  EXPECT_EQ(registry.readUnsigned(10, "0"), 3u);
}

TEST(AttributeBlock, SetAndTheAttributeObjectsBehaveAsAttributes) {
  Block block("3");
  struct Case {
    const char* value;
    uint32_t source;
    bool stores;
  } cases[] = {{"", 1, true}, {"", 1, false}, {"ab", 1, true}, {"AB", 1, true}, {"AB", 2, true}};
  for (const auto& c : cases) {
    block.setDirty(2, false);
    block.setText(2, c.value, c.source);
    EXPECT_EQ(block.isDirty(2), c.stores) << c.value << " " << c.source;
    EXPECT_EQ(block.textValue(2), c.value);
  }
  block.setUnsigned(1, 0xFFFFFFFFu);
  EXPECT_EQ(block.unsignedValue(1), 0xFFFFFFFFu);

  // The objects reach the block's values, both ways.
  auto& text = dynamic_cast<iattr::AttributeInterface<std::string>&>(block.attribute(2));
  // Asking twice for a slot's attribute gives the same object, so a reference to it can be
  // compared by address.
  EXPECT_EQ(&text, &dynamic_cast<iattr::AttributeInterface<std::string>&>(block.attribute(2)));
  EXPECT_EQ(text.read(), "AB");
  // textValue gives the coerced value: it follows setCoerced here and does not move with
  // setDesired below, while setText writes both.
  text.setCoerced("coerced");
  EXPECT_EQ(text.desired(), "AB");
  EXPECT_EQ(block.textValue(2), "coerced");
  text.setDesired("desired");
  EXPECT_EQ(block.textValue(2), "coerced");
  block.setText(2, "both");
  EXPECT_EQ(text.desired(), "both");
  EXPECT_EQ(text.coerced(), "both");
  // reset puts the text back to empty, which textValue then shows.
  text.reset();
  EXPECT_EQ(block.textValue(2), "");

  auto& number = dynamic_cast<iattr::AttributeInterface<uint32_t>&>(block.attribute(0));
  number.setCoerced(7);
  EXPECT_EQ(block.unsignedValue(0), 7u);
  // Coercing to 7 left the desired value at its initial 0; the two are kept apart for numbers as
  // well.
  EXPECT_EQ(number.desired(), 0u);
  EXPECT_EQ(number.identifier(), 14u);
  EXPECT_STREQ(number.channel(), "3");
  EXPECT_EQ(block.slotOf(6), 2u);
  // An identifier the block lacks gives kSlots, so a caller must compare with it before using the
  // result as a slot.
  EXPECT_EQ(block.slotOf(99), Block::kSlots);
}

}  // namespace
