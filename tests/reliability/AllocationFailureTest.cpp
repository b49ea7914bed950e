// SPDX-License-Identifier: MIT
// Every allocation the library makes in the scenario fails in turn:
// allocation N of a run fails, for N = 1, 2, ... until a run completes with
// no failure injected. Each call ends with its result or a code allowed for
// that step, every later call is still right, no lock stays held, and (in
// the AddressSanitizer build) nothing leaks.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "InjectionChild.h"
#include "FaultInjection.h"
#include "InjectionPoints.h"
#include "LockProbe.h"
#include "Scenario.h"

namespace {

using namespace reliability;

// Counts (and fails) allocations only inside the library's calls.
bool armedCall(const std::function<void()>& call) {
  const bool before = fault::allocationFired();
  {
    fault::Armed armed;
    call();
  }
  return !before && fault::allocationFired();
}

// The descriptors this process holds open (the listing's own not counted).
int openDescriptors() {
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(listing);
  return count - 1;
}

// The service's watcher threads open and close descriptors of their own
// (the hardware monitor lists sysfs now and then); a descriptor a failure
// left behind stays open, so the count is taken again for a while before
// a difference counts.
int descriptorsSettledAt(int expected) {
  int count = openDescriptors();
  for (int i = 0; i < 100 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    count = openDescriptors();
  }
  return count;
}

StepKind firedIn(const Transcript& run) {
  for (const Step& step : run) {
    if (step.fired) return step.kind;
  }
  return StepKind::kFailingCall;
}

TEST(AllocationFailure, EveryAllocationOfTheScenarioFailsInTurn) {
  Scenario scenario;
  const Transcript reference = scenario.runPlain();
  // What the library keeps open for the process is open by now; a failure
  // anywhere (reading an explanation file too) leaves no descriptor behind.
  int descriptors = openDescriptors();
  int failures = 0;
  const uint64_t step = stride(3);
  for (uint64_t n = firstPoint();; n += step) {
    fault::startAllocationRun(n);
    const Transcript run = scenario.run(armedCall);
    const fault::RunCount count = fault::endAllocationRun();
    if (!count.fired) {
      std::printf("reliability figure: allocation points of the scenario: %llu, every %llu failed in turn\n",
                  static_cast<unsigned long long>(count.calls), static_cast<unsigned long long>(step));
      break;
    }
    const std::string findings = compareWithReference(reference, run, allowedAfterAllocationFailure);
    EXPECT_EQ(findings, "") << "allocation " << n;
    const int left = descriptorsSettledAt(descriptors);
    EXPECT_EQ(left, descriptors) << "descriptors after allocation " << n << " failed";
    descriptors = left;
    // Describing a failure takes no lock but the error store's, which a
    // later run's calls take again.
    if (firedIn(run) != StepKind::kErrorInfo) {
      EXPECT_EQ(probeLocks(scenario, "allocation " + std::to_string(n)), "");
    }
    if (!findings.empty() && ++failures == 10) break;
  }
  EXPECT_EQ(compareWithReference(reference, scenario.runPlain(), allowedAfterAllocationFailure), "");
}

// The first open of a process builds what later ones share: the framework
// on a thread of its own, the device cache, the loaded query library. So
// each allocation of a first open fails in a fresh process (forked before
// this one ever called the library), which then runs the whole scenario
// twice more: the second time everything must be right.
TEST(AllocationFailure, EveryAllocationOfAFirstOpenFailsInTurn) {
  Scenario scenario;
  const ChildReport referenceChild = inChild([&] { return "0 0\n" + serialize(scenario.runPlain()); });
  ASSERT_FALSE(referenceChild.findings.empty());
  const Transcript reference = deserialize(referenceChild.findings);
  int failures = 0;
  const uint64_t step = stride(5);
  for (uint64_t n = firstPoint();; n += step) {
    const ChildReport child = inChild([&] {
      fault::startAllocationRun(n);
      bool first = true;
      const Transcript injected = scenario.run([&first](const std::function<void()>& call) {
        if (!first) {
          call();
          return false;
        }
        first = false;
        return armedCall(call);
      });
      const fault::RunCount count = fault::endAllocationRun();
      const auto allowed = allowedAfterAllocationFailure;
      std::string findings = compareWithReference(reference, injected, allowed, false);
      findings += probeLocks(scenario, "allocation " + std::to_string(n));
      findings += compareWithReference(reference, scenario.runPlain(), allowed, false);
      return std::string(count.fired ? "1 " : "0 ") + std::to_string(count.calls) + "\n" + findings;
    });
    if (!child.fired && child.findings.empty()) {
      std::printf("reliability figure: allocation points of a first open: %llu, every %llu failed in a process of its own\n",
                  static_cast<unsigned long long>(child.calls), static_cast<unsigned long long>(step));
      break;
    }
    EXPECT_EQ(child.findings, "") << "allocation " << n << " of the first open";
    if (!child.fired || (!child.findings.empty() && ++failures == 10)) break;
  }
}

}  // namespace
