#include "atat/AttributeRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "atat/Attribute.h"
#include "zuerr/Exception.h"

namespace {

atat::AttributeRegistry makeRegistry() { return atat::AttributeRegistry(-250203, -250207, -52003); }

template <typename F>
std::pair<int32_t, std::string> failure(F f) {
  try {
    f();
  } catch (const zuerr::Exception& e) {
    return {e.code(), e.status().contextText()};
  }
  return {0, ""};
}

}  // namespace

TEST(AttributeRegistry, KeysByIdentifierAndChannelIgnoringCase) {
  auto registry = makeRegistry();
  atat::UnsignedAttribute empty(1, nullptr, 0, 10), zero(1, "0", 0, 20), upper(2, "Ab", 0, 30);
  registry.add(empty);
  registry.add(zero);
  registry.add(upper);
  EXPECT_EQ(registry.findTyped<uint32_t>(1, "").read(), 10u);
  EXPECT_EQ(registry.findTyped<uint32_t>(1, "0").read(), 20u);
  EXPECT_EQ(registry.findTyped<uint32_t>(2, "aB").read(), 30u);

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
  struct Case {
    const char* what;
    int32_t code;
    const char* constant;
    std::function<void()> call;
  } cases[] = {
      {"wrong type", -250207, "errorWrongAttributeType", [&] { registry.findTyped<uint32_t>(5, "3"); }},
      {"missing", -250203, "errorAttributeNotFound", [&] { registry.findTyped<uint32_t>(6, "3"); }},
      {"other channel", -250203, "errorAttributeNotFound", [&] { registry.find(5, "-1"); }},
  };
  for (const auto& c : cases) {
    auto [code, context] = failure(c.call);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_NE(context.find(c.constant), std::string::npos) << c.what;
    EXPECT_NE(context.find("kUsageTypeAttributeIdentifier"), std::string::npos) << c.what;
  }
  EXPECT_EQ(registry.findTyped<std::string>(5, "3").read(), "hello");
}

TEST(AttributeRegistry, RemoveAndDirty) {
  auto registry = makeRegistry();
  atat::UnsignedAttribute a(1, "x", 0, 0);
  registry.add(a);
  EXPECT_FALSE(registry.isDirty());
  a.set(0xFFFFFFFFu);
  EXPECT_EQ(a.read(), 0xFFFFFFFFu);
  EXPECT_TRUE(registry.isDirty());
  registry.setDirty(false);
  EXPECT_FALSE(a.isDirty());
  registry.remove(a);
  auto [code, context] = failure([&] { registry.remove(a); });
  EXPECT_EQ(code, -52003);
  EXPECT_NE(context.find("Trying to remove an attribute that was not registered."), std::string::npos);
}

TEST(AttributeRegistry, ManyDevicesKeepSortedLookup) {
  auto registry = makeRegistry();
  std::vector<std::string> channels;
  for (int i = 0; i < 3000; ++i) channels.push_back(std::to_string(i));
  std::vector<std::unique_ptr<atat::UnsignedAttribute>> attributes;
  for (int i = 2999; i >= 0; --i) {
    attributes.push_back(std::make_unique<atat::UnsignedAttribute>(14, channels[i].c_str(), 0, i));
    registry.add(*attributes.back());
  }
  for (int i : {0, 1499, 2999}) EXPECT_EQ(registry.findTyped<uint32_t>(14, channels[i].c_str()).read(), uint32_t(i));
}

namespace {

template <typename T>
struct CountingSetter : atat::Setter<T> {
  void beforeWrite(iattr::AttributeInterface<T>&) override { ++before; }
  void afterWrite(iattr::AttributeInterface<T>&) override { ++after; }
  int before = 0, after = 0;
};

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
    a.setDirty(false);
    const int before = setter.before, after = setter.after;
    a.set(c.value, c.source, c.notify);
    EXPECT_EQ(a.isDirty(), c.stores) << c.value << " " << c.source;
    EXPECT_EQ(a.desired(), c.value);
    EXPECT_EQ(a.coerced(), c.value);
    EXPECT_EQ(a.source(), c.source);
    EXPECT_EQ(setter.before - before, c.hooks) << c.value;
    EXPECT_EQ(setter.after - after, c.hooks) << c.value;
  }
  EXPECT_EQ(a.read(), "cd");
  EXPECT_EQ(getter.order, "12");
}

TEST(Attribute, NullChannelIsEmptyAndNullPoliciesKeepValues) {
  atat::UnsignedAttribute a(19, nullptr, 0, 0);
  EXPECT_STREQ(a.channel(), "");
  a.set(0xFFFFFFFFu);
  EXPECT_EQ(a.read(), 0xFFFFFFFFu);
  EXPECT_EQ(a.desired(), 0xFFFFFFFFu);
  EXPECT_EQ(a.source(), 1u);
}
