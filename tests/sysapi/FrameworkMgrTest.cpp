// SPDX-License-Identifier: MIT
// The process's framework of the system configuration service: made once
// on its own thread, retried after a failure, and the change count that
// decides whether a view is current.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempRoot.h"
#include "sysapi/SysApiRoot.h"
#include "zuerr/Status.h"
#include "zuslid/SysAPIFrameworkMgr.h"
#include "zuslid/SysApiEntry.h"
#include "zuslid/SysapiCallBack.h"

namespace {

using zuslid::SysAPIFrameworkMgr;

// Matched with its key, so the name cannot be found in some other member. The separator is two
// backslashes, as the context text escapes it.
constexpr const char* kMgrSource = "\"file\":\"zuslid\\\\SysAPIFrameworkMgr\"";

// lineMember(119) gives "line":119, the form in which the context text holds it.
std::string lineMember(int line) { return "\"line\":" + std::to_string(line); }

// A stamp no view has: the thread has not written it.
constexpr int64_t kUnstamped = -1;

// Starts and waits; the status holds the outcome.
ImxSysFramework* startAndWait(int64_t& viewStamp, zuerr::Status& status) {
  // The result of the start is dropped on purpose: an error goes into status, and getFramework
  // returns null for a status that holds one. The framework's thread writes viewStamp, so the
  // variable has to live, and not be read, until getFramework has waited.
  SysAPIFrameworkMgr::process().startFrameworkInitialization(viewStamp, u"samplex", status);
  return SysAPIFrameworkMgr::process().getFramework(status);
}

// process() is one object for the whole process, and the tests expect their first start to return
// true. Each therefore needs a process in which no earlier test has left a framework.
class FrameworkMgr : public ::testing::Test {
 protected:
  zutest::SysApiRoot root{false};
};

// Three starts, one before, one during and one after the initialisation's wait, show that only the
// caller whose start returned true gets a stamp.
TEST_F(FrameworkMgr, StartsOnceAndTheThreadStampsTheStartersView) {
  int64_t first = kUnstamped, second = kUnstamped, later = kUnstamped;
  zuerr::Status status;
  EXPECT_TRUE(SysAPIFrameworkMgr::process().startFrameworkInitialization(first, u"samplex", status));
  // Still initialising: nothing more is started.
  EXPECT_FALSE(SysAPIFrameworkMgr::process().startFrameworkInitialization(second, u"samplex", status));
  // Waits for the thread; first may be read only after this.
  ImxSysFramework* framework = SysAPIFrameworkMgr::process().getFramework(status);
  ASSERT_NE(framework, nullptr);
  EXPECT_EQ(status.code, 0);
  // No change notified yet.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, kUnstamped);
  EXPECT_FALSE(SysAPIFrameworkMgr::process().startFrameworkInitialization(later, u"samplex", status));
  EXPECT_EQ(later, kUnstamped);
  EXPECT_EQ(SysAPIFrameworkMgr::process().getFramework(status), framework);
}

TEST_F(FrameworkMgr, OpenersOnManyThreadsShareOneStart) {
  constexpr int kOpeners = 8;
  // Sized before the threads start, so no element moves while one of them writes to it.
  std::vector<int64_t> viewStamps(kOpeners, kUnstamped);
  std::vector<ImxSysFramework*> frameworks(kOpeners, nullptr);
  // Not vector<bool>, which packs its elements into shared bits: openers writing neighbouring ones
  // would race.
  std::vector<char> started(kOpeners, 0);
  std::vector<std::thread> openers;
  for (int i = 0; i < kOpeners; ++i) {
    // i is captured by value, since the loop goes on changing it while the openers run.
    openers.emplace_back([&, i] {
      zuerr::Status status;
      started[i] = SysAPIFrameworkMgr::process().startFrameworkInitialization(viewStamps[i], u"samplex", status);
      frameworks[i] = SysAPIFrameworkMgr::process().getFramework(status);
    });
  }
  // The joins come before any result is read.
  for (std::thread& opener : openers) opener.join();
  int starts = 0;
  for (int i = 0; i < kOpeners; ++i) {
    starts += started[i];
    EXPECT_NE(frameworks[i], nullptr);
    EXPECT_EQ(frameworks[i], frameworks[0]);
  }
  // Of the eight calls one returns true; the other seven openers still get the same framework from
  // getFramework.
  EXPECT_EQ(starts, 1);
}

// All three calls leave at once when the status comes in with an error, and leave its code alone.
// isConfigurationCurrent then answers false, although without a framework a good status would get
// true.
TEST_F(FrameworkMgr, AStatusHoldingAnErrorDoesNothing) {
  int64_t viewStamp = kUnstamped;
  zuerr::Status failed(-1);
  EXPECT_FALSE(SysAPIFrameworkMgr::process().startFrameworkInitialization(viewStamp, u"", failed));
  EXPECT_EQ(SysAPIFrameworkMgr::process().getFramework(failed), nullptr);
  EXPECT_FALSE(SysAPIFrameworkMgr::process().isConfigurationCurrent(0, failed));
  EXPECT_EQ(failed.code, -1);
  zuerr::Status status;
  // Returns true only because the call with the failed status started nothing.
  EXPECT_TRUE(SysAPIFrameworkMgr::process().startFrameworkInitialization(viewStamp, u"", status));
  EXPECT_NE(SysAPIFrameworkMgr::process().getFramework(status), nullptr);
}

struct FailedStart {
  const char* what;
  const char* switches;
  int line;
};

void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.what; }

// FrameworkMgr is a plain Test, so the parameter comes in through WithParamInterface, and the root
// is shared with the other tests.
class FailedInitialisation : public FrameworkMgr, public ::testing::WithParamInterface<FailedStart> {};

// A failed start leaves no framework and no stamp behind. Once the switches are cleared, the same
// viewStamp variable goes through a second start and ends at 0.
TEST_P(FailedInitialisation, IsReportedOnceAndTheNextStartTriesAgain) {
  root.switches(GetParam().switches);
  int64_t viewStamp = kUnstamped;
  zuerr::Status status;
  EXPECT_EQ(startAndWait(viewStamp, status), nullptr);
  EXPECT_EQ(status.code, -52003);
  const std::string context = status.contextText();
  EXPECT_NE(context.find(lineMember(GetParam().line)), std::string::npos) << context;
  EXPECT_NE(context.find(kMgrSource), std::string::npos) << context;
  EXPECT_NE(context.find("\"zuapalerr_softwareFaultAPALInternalUseOnly\""), std::string::npos);
  EXPECT_EQ(viewStamp, kUnstamped);
  // A fresh status, because the one that holds -52003 would make the answer false. With no
  // framework even the stamp -1 counts as current.
  zuerr::Status unchanged;
  EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(kUnstamped, unchanged));

  root.clearSwitches();
  zuerr::Status retry;
  EXPECT_NE(startAndWait(viewStamp, retry), nullptr);
  EXPECT_EQ(retry.code, 0);
  EXPECT_EQ(viewStamp, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Service, FailedInitialisation,
    ::testing::Values(FailedStart{"noFramework", "instantiate = !fail 0x80004005\n", 119},
                      // The registration's own result comes second and is not kept.
                      FailedStart{"handlerRefused", "register_notification_handler = !fail 0x80004005\n", 119}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(FrameworkMgr, AServiceThatCannotBeLoadedFailsAsAnException) {
  zuslid::sysApiLoader().pointAt("zusysapi-not-installed");
  int64_t viewStamp = kUnstamped;
  zuerr::Status status;
  EXPECT_EQ(startAndWait(viewStamp, status), nullptr);
  EXPECT_EQ(status.code, -52003);
  const std::string context = status.contextText();
  EXPECT_NE(context.find(lineMember(125)), std::string::npos) << context;
  // The load failure is the nested error, with the file and the loader's
  // own reason as items its description shows.
  const size_t nested = context.find(R"("nested_error":{"code":-52005,)");
  // Has to hold before going on: nested is where the next two searches begin, so that they look
  // only from the nested error onwards.
  ASSERT_NE(nested, std::string::npos) << context;
  EXPECT_NE(context.find(R"("usage":"kUsageTypeFilePath","value":"libzusysapi-not-installed.so")", nested),
            std::string::npos)
      << context;
  // Ends without a closing quote, since the dynamic loader's message goes on after these words.
  EXPECT_NE(context.find(R"("usage":"Reason","value":"libzusysapi-not-installed.so: cannot open shared object file)",
                         nested),
            std::string::npos)
      << context;
}

TEST_F(FrameworkMgr, AServiceThrowingANonStandardValueFailsAsAnException) {
  zuslid::sysApiLoader().pointAt("zusysapi_throwing");
  int64_t viewStamp = kUnstamped;
  zuerr::Status status;
  EXPECT_EQ(startAndWait(viewStamp, status), nullptr);
  EXPECT_EQ(status.code, -52003);
  EXPECT_NE(std::string(status.contextText()).find(lineMember(125)), std::string::npos) << status.contextText();
  EXPECT_EQ(viewStamp, kUnstamped);
}

// A change recorded before there is a framework does not make the stamp 0 stale.
TEST_F(FrameworkMgr, WithoutFrameworkEveryViewIsCurrent) {
  zuerr::Status status;
  EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(0, status));
  SysAPIFrameworkMgr::process().recordConfigurationChange();
  EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(0, status));
}

// However close together they come: a change notified after a view makes
// it stale for good, one notified before does not.
TEST_F(FrameworkMgr, AViewIsCurrentUntilAChangeIsNotifiedAfterIt) {
  int64_t started = kUnstamped;
  zuerr::Status status;
  ASSERT_NE(startAndWait(started, status), nullptr);
  zuslid::SysapiCallBackObject* handler = nullptr;
  ASSERT_EQ(zuslid::SysapiCallBackObject::createInstance(&handler), 0);
  // The test drives its own handler, which passes changes on to the same manager the service's
  // would.
  handler->reportTo(SysAPIFrameworkMgr::process());
  // createInstance hands the object out with a count of zero, so the test takes its reference here
  // and gives it back with the last Release.
  handler->AddRef();
  EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(started, status));
  // Each round takes a stamp, notifies, and takes another. The first has to go stale and the
  // second be current, with no pause between them, so a clock too coarse to separate them would
  // fail. started has to stay stale through all three rounds.
  for (int change = 1; change <= 3; ++change) {
    const int64_t before = SysAPIFrameworkMgr::process().currentViewStamp();
    EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(before, status));
    EXPECT_EQ(handler->onConfigurationChanged(2, static_cast<uint32_t>(change), 0), 0);
    const int64_t after = SysAPIFrameworkMgr::process().currentViewStamp();
    EXPECT_FALSE(SysAPIFrameworkMgr::process().isConfigurationCurrent(before, status)) << change;
    EXPECT_FALSE(SysAPIFrameworkMgr::process().isConfigurationCurrent(started, status)) << change;
    EXPECT_TRUE(SysAPIFrameworkMgr::process().isConfigurationCurrent(after, status)) << change;
  }
  EXPECT_EQ(status.code, 0);
  handler->Release();
}

struct QueryCase {
  const char* what;
  ZuSysGuid iid;
  ZuSysResult result;
};

void PrintTo(const QueryCase& c, std::ostream* out) { *out << c.what; }

class HandlerQuery : public ::testing::TestWithParam<QueryCase> {};

// The count is followed throughout: AddRef makes it 1, a granted query 2, its Release 1 again, and
// the last Release 0. A refused query takes no reference, so there the last Release gives 0
// directly.
TEST_P(HandlerQuery, AnswersOnlyItsTwoInterfaces) {
  zuslid::SysapiCallBackObject* handler = nullptr;
  ASSERT_EQ(zuslid::SysapiCallBackObject::createInstance(&handler), 0);
  EXPECT_EQ(handler->AddRef(), 1u);
  // Not null to begin with, so the null expected after a refusal must have been written by the
  // query.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(handler->QueryInterface(GetParam().iid, &out), GetParam().result);
  if (GetParam().result == 0) {
    EXPECT_EQ(out, static_cast<ImxSysNotificationHandler*>(handler));
    EXPECT_EQ(handler->Release(), 1u);
  } else {
    EXPECT_EQ(out, nullptr);
  }
  // A null output pointer is reported for known and unknown interfaces alike, and takes no
  // reference, or the Release below would not reach 0.
  EXPECT_EQ(handler->QueryInterface(GetParam().iid, nullptr), kZuSysNullPointer);
  EXPECT_EQ(handler->Release(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Handler, HandlerQuery,
    ::testing::Values(QueryCase{"unknown", ImxSysUnknown::kIid, 0},
                      QueryCase{"notificationHandler", ImxSysNotificationHandler::kIid, 0},
                      QueryCase{"framework", ImxSysFramework::kIid, kZuSysNoInterface},
                      QueryCase{"almostTheHandler",
                                {0x3C565452, 0xF242, 0x4F35, {0xA4, 0xAD, 0x22, 0xAC, 0x69, 0xBD, 0x82, 0x1C}},
                                kZuSysNoInterface}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
