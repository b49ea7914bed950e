// SPDX-License-Identifier: MIT
// Every call on a file below the installations fails in turn, with each
// errno its kind may plausibly give: call N of a run fails, for N = 1, 2,
// ... until a run makes fewer calls, once per errno. An interrupted call
// (EINTR) is tried again, so the run is the reference itself; any other
// failure gives the step's own code with the errno's message in its
// description, or the whole reference result: a listing never lacks what
// could not be listed or read (a description file, a driver version file,
// the traditional DAQ file, a directory on their way). Every later call is
// right, and no lock stays held.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "InjectionChild.h"
#include "InjectionPoints.h"
#include "IoInjection.h"
#include "LockProbe.h"
#include "Scenario.h"

namespace {

using namespace reliability;

bool armedCall(const std::function<void()>& call) {
  const bool before = fault::ioInjected().fired;
  {
    fault::IoArmed armed;
    call();
  }
  return !before && fault::ioInjected().fired;
}

// The codes an open may end with when a file below the root cannot be
// used: no registration file listed (-250275), one that cannot be read
// (-250276), the device cache's lock or block (-52006, -52008, -52003 for a
// block that cannot be believed), a traditional DAQ device whose values
// cannot be read (-50300).
bool openCode(ViStatus status) {
  return status == ZUVARNOK_ERROR_NO_REGISTRATION_FILES || status == ZUVARNOK_ERROR_REGISTRATION_FILE_UNREADABLE ||
         status == ZUVARNOK_ERROR_RESOURCE_NOT_FOUND || status == -52008 || status == ZUVARNOK_ERROR_SOFTWARE_FAULT ||
         status == ZUVARNOK_ERROR_TRADITIONAL_DAQ;
}

// The errno in a description: its message (in JSON text a '/' shows as
// "\/"), or its number where a usage item gives it.
bool namesTheError(const std::string& text, int error) {
  const std::string message = std::strerror(error);
  std::string escaped;
  for (const char c : message) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
  return text.find(message) != std::string::npos || text.find(escaped) != std::string::npos ||
         text.find("errno from system call.: " + std::to_string(error) + "\n") != std::string::npos;
}

std::string describe(const Step& step) {
  return "'" + step.name + "' status " + std::to_string(step.status) + " value '" + step.value.substr(0, 300) + "'";
}

// Empty when the run is what a run with this failure may give.
std::string check(const Transcript& reference, const Transcript& run, const fault::IoInjected& injected) {
  std::map<std::string, const Step*> expected;
  for (const Step& step : reference) expected[step.name] = &step;
  std::vector<std::string> findings;
  const std::string message = std::strerror(injected.error);
  bool failedOpen = false;
  for (const Step& step : run) {
    const auto it = expected.find(step.name);
    if (it == expected.end()) {
      findings.push_back("unexpected " + describe(step));
      continue;
    }
    const Step& want = *it->second;
    const bool open = step.kind == StepKind::kOpenInstalled || step.kind == StepKind::kOpenSupported ||
                      step.kind == StepKind::kWirebenchFailure;
    // An open that succeeds lists exactly the reference's devices (its
    // value is the count): no fewer because something could not be read.
    if (step.status == want.status && step.value == want.value) continue;
    if (injected.error == EINTR) {
      findings.push_back("an interrupted call was not tried again: " + describe(step) + ", expected " + describe(want));
      continue;
    }
    if (step.fired && open && step.status != 0) {
      if (!openCode(step.status)) findings.push_back("code not the step's: " + describe(step));
      if (!namesTheError(step.value, injected.error)) {
        findings.push_back("the description does not name '" + message + "': " + describe(step));
      }
      failedOpen = true;
      continue;
    }
    if (step.fired && step.kind == StepKind::kResourceName &&
        (step.status == ZUVARNOK_ERROR_DEVICE_NOT_FOUND || openCode(step.status))) {
      continue;
    }
    // A currency check that could not read the file answers "not current".
    if (step.fired && step.kind == StepKind::kCurrent && step.status == 0 && step.value == "0") continue;
    // A description whose explanation file could not be read keeps its code.
    if (step.kind == StepKind::kErrorInfo && step.status == want.status) continue;
    findings.push_back((step.fired ? "after the failure: " : "later call wrong: ") + describe(step) + ", expected " +
                       describe(want));
  }
  if (!failedOpen && run.size() != reference.size()) findings.push_back("steps missing");
  std::string out;
  for (size_t i = 0; i < findings.size() && i < 3; ++i) out += findings[i] + "\n";
  return out;
}

// A process of its own numbers devices in the order it meets them, which
// an open that failed part-way through changes: there device numbers are
// checked for being one numbering (a device keeps its number, no two share
// one) and left out of the comparison.
bool isDeviceNumber(const Step& step) {
  return step.name.size() > 10 && step.name.compare(step.name.size() - 10, 10, " number 16") == 0;
}

Transcript withoutDeviceNumbers(Transcript transcript) {
  for (Step& step : transcript) {
    if (isDeviceNumber(step)) step.value.clear();
  }
  return transcript;
}

std::string numberingFindings(const std::vector<Transcript>& runs) {
  std::map<std::string, std::string> numberOf;  // device name and serial -> number
  std::map<std::string, std::string> deviceOf;  // "installed " number -> device
  for (const Transcript& run : runs) {
    std::map<std::string, std::string> names;
    for (const Step& step : run) {
      if (step.name.find("installed device ") != 0) continue;
      const std::string device = step.name.substr(0, step.name.find(' ', 17));
      if (step.name == device + " text 0" || step.name == device + " text 2") names[device] += step.value + "/";
      if (!isDeviceNumber(step) || step.status != 0) continue;
      const std::string identity = names[device];
      const auto [known, fresh] = numberOf.emplace(identity, step.value);
      if (!fresh && known->second != step.value) return identity + " changed its number\n";
      const auto [owner, new_] = deviceOf.emplace(step.value, identity);
      if (!new_ && owner->second != identity) return "number " + step.value + " given twice\n";
    }
  }
  return "";
}

TEST(IoFailure, EveryFileCallOfTheScenarioFailsInTurn) {
  Scenario scenario(Scenario::Opens::kWirebench);
  fault::trackBelow({scenario.good().path().string(), scenario.broken().path().string()});
  const Transcript reference = scenario.runPlain();
  uint64_t points = 0;
  uint64_t failed = 0;
  int failures = 0;
  for (unsigned pass = 0; pass < fault::kIoPasses && failures < 10; ++pass) {
    for (uint64_t n = firstPoint();; ++n) {
      fault::startIoRun(n, pass);
      const Transcript run = scenario.run(armedCall);
      const fault::IoRunCount count = fault::endIoRun();
      if (n > count.calls) {
        points = std::max(points, count.calls);
        break;
      }
      if (!count.injected.fired) continue;
      ++failed;
      const std::string what = count.injected.function + "(" + count.injected.path + ") failing with " +
                               std::strerror(count.injected.error) + " at call " + std::to_string(n);
      std::string findings = check(reference, run, count.injected);
      findings += probeLocks(scenario, what);
      EXPECT_EQ(findings, "") << what;
      if (!findings.empty() && ++failures == 10) break;
    }
  }
  EXPECT_EQ(compareWithReference(reference, scenario.runPlain(), [](StepKind, ViStatus) { return false; }), "");
  std::printf("reliability figure: file calls of the scenario: %llu, %llu failures injected\n",
              static_cast<unsigned long long>(points), static_cast<unsigned long long>(failed));
}

// The first open of a process makes what later ones share (the device
// cache's place, lock and block, the framework and its watches): each of
// its file calls fails, with each errno, in a process of its own, which
// then runs the scenario twice more, the second time exactly right.
TEST(IoFailure, EveryFileCallOfAFirstOpenFailsInTurn) {
  Scenario scenario(Scenario::Opens::kWirebench);
  const ChildReport referenceChild = inChild([&] {
    fault::trackBelow({scenario.good().path().string(), scenario.broken().path().string()});
    return "0 0\n" + serialize(scenario.runPlain());
  });
  ASSERT_FALSE(referenceChild.findings.empty());
  const Transcript reference = deserialize(referenceChild.findings);
  uint64_t points = 0;
  uint64_t failed = 0;
  int failures = 0;
  const uint64_t step = stride(5);
  for (unsigned pass = 0; pass < fault::kIoPasses && failures < 10; ++pass) {
    for (uint64_t n = firstPoint();; n += step) {
      const ChildReport child = inChild([&] {
        fault::trackBelow({scenario.good().path().string(), scenario.broken().path().string()});
        fault::startIoRun(n, pass);
        bool first = true;
        const Transcript run = scenario.run([&first](const std::function<void()>& call) {
          if (!first) {
            call();
            return false;
          }
          first = false;
          return armedCall(call);
        });
        const fault::IoRunCount count = fault::endIoRun();
        if (n > count.calls) return "0 " + std::to_string(count.calls) + "\n";
        std::string findings;
        if (count.injected.fired) {
          findings = check(withoutDeviceNumbers(reference), withoutDeviceNumbers(run), count.injected);
          findings += probeLocks(scenario, count.injected.function + "(" + count.injected.path + ")");
          const Transcript settled = scenario.runPlain();  // what the failure left settles
          const Transcript again = scenario.runPlain();
          findings += numberingFindings({run, settled, again});
          findings += compareWithReference(withoutDeviceNumbers(reference), withoutDeviceNumbers(again),
                                           [](StepKind, ViStatus) { return false; }, false);
          if (!findings.empty()) {
            findings = count.injected.function + "(" + count.injected.path + ") failing with " +
                       std::strerror(count.injected.error) + ": " + findings;
          }
        }
        return std::string(count.injected.fired ? "1 " : "- ") + std::to_string(count.calls) + "\n" + findings;
      });
      if (n > child.calls && child.findings.empty()) {
        points = std::max(points, child.calls);
        break;
      }
      failed += child.fired ? 1 : 0;
      EXPECT_EQ(child.findings, "") << "call " << n << " of the first open, pass " << pass;
      if (!child.findings.empty() && ++failures == 10) break;
    }
  }
  std::printf("reliability figure: file calls of a first open: %llu, %llu failures injected (every %llu call), "
              "each in a process of its own\n",
              static_cast<unsigned long long>(points), static_cast<unsigned long long>(failed),
              static_cast<unsigned long long>(step));
}

}  // namespace
