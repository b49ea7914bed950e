// SPDX-License-Identifier: MIT
// Runtimes other than the process's own are whole and torn down whole:
// each one's parts work, reach only that runtime, and its teardown stops
// what it started and frees what it built.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "runtime/Runtime.h"
#include "sysapi/SysApiRoot.h"
#include "zuerr/Failure.h"
#include "zuerr/Status.h"
#include "zuxlator/Xlator.h"

namespace {

using zuvarnok::runtime::Runtime;

constexpr int64_t kUnstamped = -1;

size_t openDescriptors() {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                           std::filesystem::directory_iterator()));
}

// Polls with a deadline: the service notifies from its own thread.
bool becomesStale(zuslid::SysAPIFrameworkMgr& frameworks, int64_t view) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  zuerr::Status status;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!frameworks.isConfigurationCurrent(view, status)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class RuntimeLife : public ::testing::Test {
 protected:
  void SetUp() override { root.device("dmm1", zutest::pxiDevice()); }
  zutest::SysApiRoot root;
};

TEST_F(RuntimeLife, IsBuiltUsedAndTornDownTwice) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    zuslid::SysAPIFrameworkMgr& frameworks = runtime.frameworks();
    int64_t view = kUnstamped;
    zuerr::Status status;
    ASSERT_TRUE(frameworks.startFrameworkInitialization(view, u"samplex", status));
    ASSERT_NE(frameworks.getFramework(status), nullptr) << status.contextText();
    EXPECT_EQ(view, 0);
    EXPECT_TRUE(frameworks.isConfigurationCurrent(view, status));
    // The service's notification reaches this runtime's framework manager.
    root.deviceAtOnce("dmm1", zutest::with(zutest::pxiDevice(), {{"serial_number", std::to_string(round)}}));
    EXPECT_TRUE(becomesStale(frameworks, view));
    EXPECT_EQ(status.code, 0) << status.contextText();
  }
}

// A runtime's framework binds the service through that runtime's loader:
// pointed at a module that is not there, it fails as the process's would,
// and the next runtime, whose loader is its own, binds the real service.
TEST_F(RuntimeLife, EachRuntimeBindsTheServiceThroughItsOwnLoader) {
  for (const bool pointedAway : {true, false, true}) {
    SCOPED_TRACE(pointedAway);
    Runtime runtime;
    if (pointedAway) runtime.systemService().pointAt("zusysapi-not-installed");
    int64_t view = kUnstamped;
    zuerr::Status status;
    ASSERT_TRUE(runtime.frameworks().startFrameworkInitialization(view, u"samplex", status));
    ImxSysFramework* framework = runtime.frameworks().getFramework(status);
    EXPECT_EQ(framework == nullptr, pointedAway);
    EXPECT_EQ(runtime.systemService().bind().binding->bound(), !pointedAway);
    if (!pointedAway) continue;
    EXPECT_EQ(status.code, -52003);
    EXPECT_NE(std::string(status.contextText()).find(R"("nested_error":{"code":-52005,)"), std::string::npos)
        << status.contextText();
  }
}

// The teardown waits for the start-up thread rather than leaving it to
// write into freed memory.
TEST_F(RuntimeLife, IsTornDownWhileItsFrameworkIsStillStarting) {
  for (int round = 0; round < 2; ++round) {
    Runtime runtime;
    int64_t view = kUnstamped;
    zuerr::Status status;
    EXPECT_TRUE(runtime.frameworks().startFrameworkInitialization(view, u"samplex", status));
  }
}

// Within a runtime a block is one copy however often it is opened; its
// teardown gives the block up (nobody holds it, so the next runtime makes
// it afresh, as zeros) and closes every file and directory it opened.
TEST_F(RuntimeLife, TeardownGivesUpTheSharedBlocksAndTheirFiles) {
  const size_t before = openDescriptors();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    zuslid::SharedMemRegistry& blocks = runtime.sharedMemory();
    zuerr::Status status;
    void* written = nullptr;
    void* again = nullptr;
    EXPECT_TRUE(blocks.createOrOpen("zuVarnok_RuntimeTest", 64, &written, status));
    ASSERT_NE(written, nullptr) << status.contextText();
    EXPECT_EQ(std::memcmp(written, std::string(64, '\0').data(), 64), 0);
    std::memcpy(written, "numbered", 8);
    blocks.store(written, 0, 8, status);
    EXPECT_FALSE(blocks.createOrOpen("zuVarnok_RuntimeTest", 64, &again, status));
    EXPECT_EQ(again, written);
    blocks.load(again, status);
    EXPECT_EQ(std::memcmp(again, "numbered", 8), 0);
    EXPECT_EQ(status.code, 0) << status.contextText();
  }
  EXPECT_EQ(openDescriptors(), before);
}

// The device cache of a runtime numbers through that runtime's registry;
// its teardown closes the numbering's lock file and gives its block back.
TEST_F(RuntimeLife, TeardownGivesUpTheDeviceNumbering) {
  const size_t before = openDescriptors();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    const zuslid::DeviceIdentity identities[] = {zuslid::DeviceManagement::keyIdentity(7),
                                                 zuslid::DeviceManagement::keyIdentity(9),
                                                 zuslid::DeviceManagement::keyIdentity(7)};
    uint32_t numbers[3] = {};
    zuerr::Status status;
    runtime.deviceCache().numberAll(identities, 3, numbers, status);
    ASSERT_EQ(status.code, 0) << status.contextText();
    EXPECT_EQ(numbers[0], 1u);
    EXPECT_EQ(numbers[1], 2u);
    EXPECT_EQ(numbers[2], 1u);
    EXPECT_NE(runtime.deviceCache().blockPath(), "");
  }
  EXPECT_EQ(openDescriptors(), before);
}

// Each runtime keeps a first failure of its own, freed at its teardown.
TEST(RuntimeParts, EachRuntimeHasAnErrorStoreOfItsOwn) {
  for (int round = 0; round < 2; ++round) {
    Runtime runtime;
    Runtime other;
    zuerr::Status failure;
    zuerr::Failure(-52003, "zuapalerr_softwareFaultAPALInternalUseOnly", {"runtime\\RuntimeTest", 7})
        .recordInto(failure);
    EXPECT_TRUE(runtime.errors().store(failure));
    zuerr::Status kept;
    EXPECT_TRUE(runtime.errors().retrieve(kept));
    EXPECT_EQ(kept.code, -52003);
    EXPECT_EQ(runtime.errors().contextText(), failure.contextText());
    zuerr::Status none;
    other.errors().retrieve(none);
    EXPECT_EQ(none.code, 0);
  }
}

// Each runtime has the translator list of its own, whole from the start:
// the scripted one (unavailable until its host installs it), the default
// one, then what is appended; changing it leaves the process's alone.
TEST(RuntimeParts, EachRuntimeHasTheBuiltInTranslatorsAndWhatIsAppendedToIt) {
  const zuxlator::CreateXlatorFn processScripted = zuxlator::firstLocalXlatorRegistration()->create;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    zuxlator::LocalRegistrations& translators = runtime.translators();
    zuxlator::LocalXlatorRegistration* scripted = translators.first();
    ASSERT_STREQ(scripted->name, "mxlator_zuVarnok");
    zuerr::Status status;
    EXPECT_EQ(scripted->create(scripted->name, scripted->registrationInfo, &status), nullptr);
    EXPECT_EQ(status.code, -52006);
    EXPECT_NE(std::string(status.contextText()).find(R"("xlatorName":"mxlator_zuVarnok")"), std::string::npos)
        << status.contextText();
    zuxlator::LocalXlatorRegistration* builtIn = scripted->next;
    ASSERT_NE(builtIn, nullptr);
    EXPECT_STREQ(builtIn->name, "zuxlator_default");
    EXPECT_EQ(builtIn->previous, scripted);
    zuerr::Status clear;
    EXPECT_EQ(builtIn->create(builtIn->name, builtIn->registrationInfo, &clear), zuxlator::defaultXlator());

    zuxlator::LocalXlatorRegistration appended{"runtime_test", "{}", builtIn->create};
    translators.append(appended);
    EXPECT_EQ(builtIn->next, &appended);
    EXPECT_EQ(appended.previous, builtIn);
    EXPECT_EQ(appended.next, nullptr);
    translators.installScripted(builtIn->create, "{\"settings\":1}");
    EXPECT_EQ(translators.first()->create, builtIn->create);
    EXPECT_STREQ(translators.first()->registrationInfo, "{\"settings\":1}");
    EXPECT_EQ(zuxlator::firstLocalXlatorRegistration()->create, processScripted);
  }
}

// A runtime gives again only the descriptions it kept itself, and frees
// them at its teardown.
TEST(RuntimeParts, EachRuntimeKeepsRecentAnswersOfItsOwn) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    Runtime other;
    zuerr::Status failure;
    zuerr::Failure(-52003, "zuapalerr_softwareFaultAPALInternalUseOnly", {"runtime\\RuntimeTest", 9})
        .recordInto(failure);
    auto inputs = std::make_shared<zuxlator::TranslationInputs>();
    ASSERT_TRUE(inputs->finish());
    const std::string given(200, 'd');  // longer than a short string keeps in place
    runtime.recentAnswers().keep(0xB, failure, given, std::move(inputs));
    std::string text;
    EXPECT_TRUE(runtime.recentAnswers().find(0xB, failure, text));
    EXPECT_EQ(text, given);
    std::string none;
    EXPECT_FALSE(other.recentAnswers().find(0xB, failure, none));
    EXPECT_EQ(none, "");
  }
}

// A runtime's resource-name view keeps the session it looked names up in,
// and its teardown gives that session up (LeakSanitizer checks the rest).
TEST_F(RuntimeLife, EachRuntimeKeepsAResourceNameViewOfItsOwn) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Runtime runtime;
    const std::optional<zuvarnok::VisaResourceName> found = runtime.resourceNames().find("DMM1");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->name, "PXI2::13::4::INSTR");
    EXPECT_FALSE(runtime.resourceNames().find("nobody").has_value());
  }
}

}  // namespace
