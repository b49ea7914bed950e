// SPDX-License-Identifier: MIT
// The entry point, QueryInterface and reference counts of every object.
#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

// Checks the entry point's arguments and then the COM-style rules that the handed-out objects
// share: identity, interface lookup, reference counts and lifetime. The fixture holds just the
// root, because the tests differ in what must be in place before a framework is made.
// everyKindOfObject gathers one object of each kind so that a single loop can put the same
// questions to all of them.
class ZuSysApiInstantiation : public ::testing::Test {
protected:
  TempRoot root;
};

TEST_F(ZuSysApiInstantiation, RefusesArgumentsOtherThanTheKnownVersion) {
  struct Case {
    uint32_t major, minor, kind;
  };
  // The accepted triple is 1, 0, 2. The first three cases each change one argument of it, so each
  // argument is shown to be checked by itself.
  for (const Case c : {Case{2, 0, 2}, Case{1, 1, 2}, Case{1, 0, 1}, Case{0, 0, 0}}) {
    // Starts non-null so that a refusal has to clear the output.
    ImxSysFramework* framework = reinterpret_cast<ImxSysFramework*>(1);
    EXPECT_EQ(zusysInstantiateFramework3(c.major, c.minor, c.kind, u"", &framework),
              kZuSysInvalidArgument)
        << c.major << "." << c.minor << " kind " << c.kind;
    EXPECT_EQ(framework, nullptr);
  }
  EXPECT_EQ(zusysInstantiateFramework3(1, 0, 2, u"", nullptr), kZuSysNullPointer);
}

TEST_F(ZuSysApiInstantiation, AcceptsAnyExpertListAndNone) {
  // An expert that does not exist, such as not-installed, is no error at this point.
  for (const char16_t* experts : {static_cast<const char16_t*>(nullptr), u"", u"samplex,zuTolm",
                                  u"not-installed"}) {
    ComRef<ImxSysFramework> framework;
    EXPECT_EQ(zusysInstantiateFramework3(1, 0, 2, experts, framework.put()), kZuSysOk);
    EXPECT_TRUE(framework);
  }
}

TEST_F(ZuSysApiInstantiation, SwitchMakesInstantiationFailUntilItIsRemoved) {
  root.writeSwitches("instantiate = !fail 0x80004005\n");
  ComRef<ImxSysFramework> framework = instantiate(kZuSysFail);
  EXPECT_FALSE(framework);

  // No restart is needed between the two attempts: the switch file counts at the time of the call.
  std::filesystem::remove(root.path() / "system" / "zusysapi" / "service.ini");
  framework = instantiate(kZuSysOk);
  EXPECT_TRUE(framework);
}

// Every object the service hands out, with its own interface identifier.
struct HandedOut {
  ComRef<ImxSysUnknown> object;
  ZuSysGuid iid;
  const char* what;
};

// Needs at least one listed device, or next() has no resource to hand out and the entry for it
// would hold null.
std::vector<HandedOut> everyKindOfObject(ComRef<ImxSysFramework>& framework) {
  std::vector<HandedOut> objects;
  objects.push_back({ComRef<ImxSysUnknown>::share(framework.get()), ImxSysFramework::kIid, "framework"});

  ComRef<ImxSysFilter> filter;
  EXPECT_EQ(framework->createFilter(filter.put()), kZuSysOk);
  objects.push_back({ComRef<ImxSysUnknown>::share(filter.get()), ImxSysFilter::kIid, "filter"});

  ComRef<ImxSysEnumerator> found;
  EXPECT_EQ(framework->findResources(u"//localhost/", 2, nullptr, found.put()), kZuSysOk);
  ImxSysUnknown* resource = nullptr;
  EXPECT_EQ(found->next(1, &resource, nullptr), kZuSysOk);
  objects.push_back({ComRef<ImxSysUnknown>::share(found.get()), ImxSysEnumerator::kIid, "enumerator"});
  // The reference that came from next() passes to the list here, whereas share adds one beside
  // that of the local ComRef, which is dropped on return.
  objects.push_back({ComRef<ImxSysUnknown>::adopt(resource), ImxSysResource::kIid, "resource"});

  ComRef<ImxSysEnumerator> experts;
  EXPECT_EQ(framework->enumerateExperts(u"", experts.put()), kZuSysOk);
  ImxSysUnknown* expert = nullptr;
  EXPECT_EQ(experts->next(1, &expert, nullptr), kZuSysOk);
  objects.push_back({ComRef<ImxSysUnknown>::adopt(expert), ImxSysExpert::kIid, "expert"});
  return objects;
}

TEST_F(ZuSysApiInstantiation, EveryObjectAnswersItsOwnInterfaceAndIUnknownOnly) {
  root.writeDevice("dmm.ini", device("samplex", "Dmm1"));
  ComRef<ImxSysFramework> framework = instantiate();
  const ZuSysGuid others[] = {ImxSysFramework::kIid, ImxSysFilter::kIid, ImxSysEnumerator::kIid,
                              ImxSysResource::kIid, ImxSysExpert::kIid,
                              ImxSysNotificationHandler::kIid};

  for (auto& [object, iid, what] : everyKindOfObject(framework)) {
    SCOPED_TRACE(what);
    // AddRef returns the new count, so one less is the count before it. The baseline is measured
    // because it differs by object: the framework is also held by the caller.
    const uint32_t held = object->AddRef() - 1;
    EXPECT_EQ(object->Release(), held);
    for (const ZuSysGuid& asked : {ImxSysUnknown::kIid, iid}) {
      void* out = nullptr;
      ASSERT_EQ(object->QueryInterface(asked, &out), kZuSysOk);
      EXPECT_EQ(out, object.get()) << "single inheritance: one address for every interface";
      // Back at the baseline after one Release, so the list's own reference is still intact for
      // the next round.
      EXPECT_EQ(object->Release(), held) << "QueryInterface added exactly one reference";
    }
    for (const ZuSysGuid& asked : others) {
      if (asked == iid) continue;
      // Starts as a valid pointer, so a refused query must null it and not leave the caller an
      // interface it was denied.
      void* out = object.get();
      EXPECT_EQ(object->QueryInterface(asked, &out), kZuSysNoInterface);
      EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(object->QueryInterface(iid, nullptr), kZuSysNullPointer);
  }
}

TEST_F(ZuSysApiInstantiation, ObjectsOutliveTheFrameworkThatMadeThem) {
  root.writeDevice("dmm.ini", device("samplex", "Dmm1"));
  ComRef<ImxSysFramework> framework = instantiate();
  std::vector<ComRef<ImxSysResource>> resources = findAll(*framework);
  ASSERT_EQ(resources.size(), 1u);
  framework.reset();
  // With the framework released and the file gone as well, the name can come only from what the
  // resource itself keeps alive.
  root.removeDevice("dmm.ini");

  char16_t* name = nullptr;
  ASSERT_EQ(resources[0]->getStringProperty(kZuSysPropName, &name), kZuSysOk);
  EXPECT_EQ(takeText(name), "Dmm1");
}

}  // namespace
}  // namespace zusys::test
