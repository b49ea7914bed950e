// SPDX-License-Identifier: MIT
// Stepping through results, and the failure switches of service.ini.
#include <chrono>
#include <filesystem>
#include <thread>

#include "SysApiTestSupport.h"

namespace zusys::test {
namespace {

// Steps enumerators through next() and checks how the switches written to service.ini change what
// framework calls return. The fixture makes the framework first and writes devices A and B
// afterwards in SetUp, so a search must take them from the files rather than from the state at
// instantiation. Most checks look at two things together: the result code, and whether an output
// was filled or cleared. The switch tests rewrite service.ini under a live framework and expect
// the next call to follow it, which also covers the caching of settled files.
class ZuSysApiEnumerator : public ::testing::Test {
protected:
  void SetUp() override {
    root.writeDevice("a.ini", device("samplex", "A"));
    root.writeDevice("b.ini", device("samplex", "B"));
  }

  ComRef<ImxSysEnumerator> search() {
    ComRef<ImxSysEnumerator> found;
    EXPECT_EQ(framework->findResources(u"//localhost/", 2, nullptr, found.put()), kZuSysOk);
    return found;
  }

  // Members are built in this order and destroyed in reverse, so framework is made after root and
  // released before it.
  TempRoot root;
  ComRef<ImxSysFramework> framework = instantiate();
};

TEST_F(ZuSysApiEnumerator, NextHandsOutWhatIsLeftAndThenNothingMore) {
  ComRef<ImxSysEnumerator> found = search();
  ImxSysUnknown* objects[3] = {};
  uint32_t fetched = 99;
  // Asking for none succeeds and overwrites the 99, and it does not move the position: the
  // following call still gets both devices.
  EXPECT_EQ(found->next(0, objects, &fetched), kZuSysOk);
  EXPECT_EQ(fetched, 0u);
  // Three are asked for and two are left, so the result is kZuSysNothingMore although two objects
  // arrive. A caller must go by fetched, not by the result alone, or it would leak them.
  EXPECT_EQ(found->next(3, objects, &fetched), kZuSysNothingMore);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(objects[2], nullptr);
  for (ImxSysUnknown* object : {objects[0], objects[1]}) object->Release();

  EXPECT_EQ(found->next(1, objects, &fetched), kZuSysNothingMore);
  EXPECT_EQ(fetched, 0u);
  // objects[0] still held the pointer released above, so next() has to clear the slot itself.
  EXPECT_EQ(objects[0], nullptr);
  EXPECT_EQ(found->next(2, objects, nullptr), kZuSysNullPointer) << "fetched may be null for one only";
  EXPECT_EQ(found->next(1, nullptr, &fetched), kZuSysNullPointer);
}

TEST_F(ZuSysApiEnumerator, NextSwitchFailsAfterTheGivenNumberOfCalls) {
  // With two devices, 2 is the edge case: two calls hand out A and B, and the third must return
  // the switched code where an exhausted enumerator would return kZuSysNothingMore.
  for (uint32_t after : {0u, 1u, 2u}) {
    root.writeSwitches("next = !fail 0x80004005\nnext_fail_after = " + std::to_string(after) + "\n");
    ComRef<ImxSysEnumerator> found = search();
    for (uint32_t call = 0; call < after; ++call) {
      ImxSysUnknown* object = nullptr;
      uint32_t fetched = 0;
      EXPECT_EQ(found->next(1, &object, &fetched), kZuSysOk);
      EXPECT_EQ(fetched, 1u);
      if (object != nullptr) object->Release();
    }
    // Neither output starts at its expected value, so the checks below pass only when the failing
    // call writes both.
    ImxSysUnknown* object = reinterpret_cast<ImxSysUnknown*>(1);
    uint32_t fetched = 99;
    EXPECT_EQ(found->next(1, &object, &fetched), kZuSysFail) << "after " << after;
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(fetched, 0u);
  }
}

// One switch per operation; each fails with its code and hands out nothing,
// and leaves the other operations alone.
TEST_F(ZuSysApiEnumerator, EachSwitchFailsItsOperationOnly) {
  struct Outcome {
    ZuSysResult result;
    // Read from the output itself and not derived from result, so a call that fails and still
    // hands something out is noticed.
    bool handedOut;
  };
  ImxSysFramework& fw = *framework;
  const std::pair<const char*, std::function<Outcome()>> cases[] = {
      {"create_filter",
       [&] {
         ComRef<ImxSysFilter> filter;
         const ZuSysResult r = fw.createFilter(filter.put());
         return Outcome{r, bool(filter)};
       }},
      {"find_resources",
       [&] {
         ComRef<ImxSysEnumerator> found;
         const ZuSysResult r = fw.findResources(u"//localhost/", 2, nullptr, found.put());
         return Outcome{r, bool(found)};
       }},
      {"enumerate_experts",
       [&] {
         ComRef<ImxSysEnumerator> experts;
         const ZuSysResult r = fw.enumerateExperts(u"", experts.put());
         return Outcome{r, bool(experts)};
       }},
      {"get_expert_name",
       [&] {
         ComRef<ImxSysEnumerator> experts;
         EXPECT_EQ(fw.enumerateExperts(u"", experts.put()), kZuSysOk);
         ImxSysUnknown* object = nullptr;
         EXPECT_EQ(experts->next(1, &object, nullptr), kZuSysOk);
         // EXPECT_EQ does not end the lambda, so a missing object has to be turned into a failing
         // outcome before it is used.
         if (object == nullptr) return Outcome{kZuSysFail, false};
         auto expert = ComRef<ImxSysExpert>::adopt(static_cast<ImxSysExpert*>(object));
         char16_t* name = reinterpret_cast<char16_t*>(1);
         const ZuSysResult r = expert->getExpertName(&name);
         const bool handedOut = name != nullptr;
         // On failure name is expected to be null, and free does nothing with null, so both
         // outcomes share this path.
         std::free(name);
         return Outcome{r, handedOut};
       }},
      {"register_notification_handler",
       [&] {
         // A handler of its own each time: one registered twice would see
         // every notification twice.
         auto handler = RecordingHandler::make();
         // Registration has no output pointer. A reference count that rises across the call shows
         // instead that the framework kept the handler.
         const uint32_t before = handler->references();
         const ZuSysResult r = fw.registerNotificationHandler(u"", handler.get(), 0);
         return Outcome{r, handler->references() > before};
       }},
      {"instantiate",
       [&] {
         ComRef<ImxSysFramework> other;
         const ZuSysResult r = zusysInstantiateFramework3(1, 0, 2, u"", other.put());
         return Outcome{r, bool(other)};
       }},
  };
  // kZuSysNothingMore is also what next() returns at an ordinary end; including it checks that a
  // switch's code comes back unaltered whatever its meaning elsewhere.
  for (const ZuSysResult code : {kZuSysFail, ZuSysResult{-52003}, kZuSysNothingMore}) {
    for (const auto& [key, call] : cases) {
      root.writeSwitches(std::string(key) + " = !fail " + std::to_string(code) + "\n");
      // All six operations run under each switch, less the one pair skipped below: 35 calls for a
      // code and 105 for the three codes.
      for (const auto& [otherKey, otherCall] : cases) {
        // An expert's name is reached through enumerate_experts.
        if (std::string_view(key) == "enumerate_experts" && std::string_view(otherKey) == "get_expert_name")
          continue;
        const Outcome outcome = otherCall();
        // This compares pointers, not text. It works because both come from the same cases array,
        // where an entry's key has one address; keys built separately would need a string
        // comparison.
        if (otherKey == key) {
          EXPECT_EQ(outcome.result, code) << key;
          EXPECT_FALSE(outcome.handedOut) << key;
        } else {
          EXPECT_EQ(outcome.result, kZuSysOk) << otherKey << " while " << key << " is switched";
          EXPECT_TRUE(outcome.handedOut) << otherKey << " while " << key << " is switched";
        }
      }
    }
  }
}

// Switches older than two seconds are kept with the statuses of the file
// and its folder; a file written again (its times set back, so that only
// the change time tells), one coming or going, in any case of its name,
// counts at the next call.
TEST_F(ZuSysApiEnumerator, SettledSwitchesHoldUntilTheFileOrItsFolderChanges) {
  const std::filesystem::path folder = root.path() / "system" / "zusysapi";
  const auto searchResult = [&] {
    ComRef<ImxSysEnumerator> found;
    return framework->findResources(u"//localhost/", 2, nullptr, found.put());
  };
  // 2100 ms takes the file past the two seconds after which its switches are kept. With a shorter
  // wait the later steps would no longer exercise the cache.
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); };
  root.writeSwitches("find_resources = !fail -5\n");
  settle();
  EXPECT_EQ(searchResult(), -5);  // read, and kept
  EXPECT_EQ(searchResult(), -5);  // as kept
  const auto written = std::filesystem::last_write_time(folder / "service.ini");
  // The new text is as long as the old one, and the modification time is put back below, so
  // neither size nor that time gives the change away.
  root.writeSwitches("find_resources = !fail -6\n");
  std::filesystem::last_write_time(folder / "service.ini", written);
  EXPECT_EQ(searchResult(), -6);
  std::filesystem::remove(folder / "service.ini");
  writeFile(folder / "SERVICE.INI", "find_resources = !fail -7\n");
  EXPECT_EQ(searchResult(), -7);
  std::filesystem::remove(folder / "SERVICE.INI");
  settle();
  // Having no switch file is a state that is kept too, so the file created next must be noticed
  // through the folder.
  EXPECT_EQ(searchResult(), kZuSysOk);  // none, and that kept
  writeFile(folder / "Service.ini", "find_resources = !fail -8\n");
  EXPECT_EQ(searchResult(), -8);
}

TEST_F(ZuSysApiEnumerator, MalformedSwitchFileIsReportedAndIgnored) {
  for (const char* text : {"find_resources = 0x80004005\n", "explode = !fail 1\n",
                           "next_fail_after = many\n", "find_resources\n"}) {
    root.writeSwitches(text);
    ::testing::internal::CaptureStderr();
    // search() itself expects kZuSysOk, so the first text, which names find_resources, must not
    // make the search fail.
    EXPECT_TRUE(search()) << text;
    const std::string report = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("service.ini:1: "), std::string::npos) << report;
    EXPECT_NE(report.find("switches ignored\n"), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace zusys::test
