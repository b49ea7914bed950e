// SPDX-License-Identifier: MIT
// findResources: which devices the scope and the filter let through.
#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

using Names = std::vector<std::string>;

// Puts six devices, A to F, under several experts and with differing properties, then checks which
// names a search returns for a given scope and filter. Lists are compared in order, so a change in
// result order fails as well as a wrong selection. Refused arguments are tested on findResources
// and setFilterProperty directly, because the shared search helper expects success.
class ZuSysApiScopeAndFilter : public ::testing::Test {
protected:
  void SetUp() override {
    root.writeDevice("a.ini", device("samplex", "A", "bus_type = 1\nslot = -1\n"));
    root.writeDevice("b.ini", device("zu-orvo", "B", "bus_type = 8\n"));
    root.writeDevice("c.ini", device("exampleExpert", "C", "bus_type = 8\n"));
    // The device helper would add is_device = 1, so D, E and F are spelled out to hold zero, no
    // value and a failing value.
    root.writeDevice("d.ini", "expert = zuTolm\nname = D\nis_device = 0\n");
    root.writeDevice("e.ini", "expert = zuTolm\nname = E\n");
    root.writeDevice("f.ini", "expert = zuTolm\nname = F\nis_device = !fail 0x80004005\n");
  }


  TempRoot root;
  ComRef<ImxSysFramework> framework = instantiate();
};

TEST_F(ZuSysApiScopeAndFilter, ScopeSelectsExpertsWithoutRegardToCase) {
  // Empty entries between commas and a space after a comma are ignored, and an empty list selects
  // all experts. An unknown expert is still a successful search that finds nothing.
  const std::pair<const char16_t*, Names> cases[] = {
      {u"//localhost/", {"A", "B", "C", "D", "E", "F"}},
      {u"//localhost/samplex", {"A"}},
      {u"//localhost/samplex,zu-orvo", {"A", "B"}},
      {u"//LocalHost/SAMPLEX, exampleexpert", {"A", "C"}},
      {u"//localhost/,samplex,,", {"A"}},
      {u"//localhost/nobody", {}},
      {u"//localhost/zu-kesta,zuwendrik", {}},
  };
  for (const auto& [scope, expected] : cases)
    EXPECT_EQ(foundNames(*framework, scope), expected) << toUtf8(scope);
}

TEST_F(ZuSysApiScopeAndFilter, MalformedScopeOrModeIsRefused) {
  for (const char16_t* scope : {u"//otherhost/samplex", u"localhost/samplex", u"", u"//localhost"}) {
    // Starts from a non-null marker, so the later check proves that a refused search clears the
    // out pointer.
    ImxSysEnumerator* found = reinterpret_cast<ImxSysEnumerator*>(1);
    EXPECT_EQ(framework->findResources(scope, 2, nullptr, &found), kZuSysInvalidArgument)
        << toUtf8(scope);
    EXPECT_EQ(found, nullptr);
  }
  ImxSysEnumerator* found = nullptr;
  // A null scope has its own code, unlike the empty scope above, which counts as malformed.
  EXPECT_EQ(framework->findResources(nullptr, 2, nullptr, &found), kZuSysNullPointer);
  EXPECT_EQ(framework->findResources(u"//localhost/", 1, nullptr, &found), kZuSysInvalidArgument);
  EXPECT_EQ(framework->findResources(u"//localhost/", 2, nullptr, nullptr), kZuSysNullPointer);
}

TEST_F(ZuSysApiScopeAndFilter, FilterPassesOnlyDevicesHavingEveryValue) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> conditions;
    const char16_t* scope;
    Names expected;
  };
  // Conditions must all hold: is_device 1 gives A, B and C, and adding bus_type 8 leaves B and C.
  // The scope narrows that further. A's slot of -1 is matched by 0xFFFFFFFF, the same 32 bits.
  const Case cases[] = {
      {{}, u"//localhost/", {"A", "B", "C", "D", "E", "F"}},
      // absent (E) and failing (F) properties do not match
      {{{kZuSysPropIsDevice, 1}}, u"//localhost/", {"A", "B", "C"}},
      {{{kZuSysPropIsDevice, 0}}, u"//localhost/", {"D"}},
      {{{kZuSysPropIsDevice, 1}, {kZuSysPropBusType, 8}}, u"//localhost/", {"B", "C"}},
      {{{kZuSysPropIsDevice, 1}, {kZuSysPropBusType, 8}}, u"//localhost/zu-orvo", {"B"}},
      // a signed property compares as its 32-bit pattern
      {{{kZuSysPropSlot, 0xFFFFFFFF}}, u"//localhost/", {"A"}},
      // set twice: the second value counts
      {{{kZuSysPropBusType, 1}, {kZuSysPropBusType, 8}}, u"//localhost/", {"B", "C"}},
  };
  for (const auto& c : cases) {
    // A filter keeps the conditions set on it, so each case needs a new one.
    ComRef<ImxSysFilter> filter;
    ASSERT_EQ(framework->createFilter(filter.put()), kZuSysOk);
    // The order of the calls matters when an identifier repeats: bus_type 1 and then 8 finds B and
    // C, not A.
    for (const auto& [id, value] : c.conditions)
      EXPECT_EQ(filter->setFilterProperty(id, value), kZuSysOk);
    EXPECT_EQ(foundNames(*framework, c.scope, filter.get()), c.expected)
        << c.conditions.size() << " conditions, scope " << toUtf8(c.scope);
  }
}

// Text, GUID and unknown identifiers are refused when set. The search afterwards must still find
// all six devices, so a refused call may leave no trace in the filter.
TEST_F(ZuSysApiScopeAndFilter, FilterTakesNumericPropertiesOnly) {
  ComRef<ImxSysFilter> filter;
  ASSERT_EQ(framework->createFilter(filter.put()), kZuSysOk);
  for (uint32_t id : {kZuSysPropName, kZuSysPropChassis, kZuSysPropDeviceGuid, 0x1234000u})
    EXPECT_EQ(filter->setFilterProperty(id, 1), kZuSysInvalidArgument) << std::hex << id;
  EXPECT_EQ(foundNames(*framework, u"//localhost/", filter.get()).size(), 6u)
      << "a refused condition restricts nothing";
}

}  // namespace
}  // namespace zusys::test
