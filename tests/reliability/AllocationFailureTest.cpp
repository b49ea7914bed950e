// Every allocation the library makes in the scenario fails in turn:
// allocation N of a run fails, for N = 1, 2, ... until a run completes with
// no failure injected. Each call ends with its result or a code allowed for
// that step, every later call is still right, no lock stays held, and (in
// the AddressSanitizer build) nothing leaks.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>

#include "FaultInjection.h"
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

// ZU_INJECT_FROM starts later, to look at one failure in a debugger (break
// on faultInjectionFired) or with ZU_INJECT_TRACE set (a backtrace of the
// failing allocation on standard error).
uint64_t firstPoint() {
  const char* from = std::getenv("ZU_INJECT_FROM");
  return from != nullptr ? std::strtoull(from, nullptr, 10) : 1;
}

// Every point in the plain build. Under AddressSanitizer every few points
// by default (a run costs ten times as much there, and a process of its own
// a fifth of a second for its leak check); ZU_INJECT_STRIDE=1 takes them all.
uint64_t stride(uint64_t underAddressSanitizer) {
  const char* given = std::getenv("ZU_INJECT_STRIDE");
  if (given != nullptr && std::strtoull(given, nullptr, 10) > 0) return std::strtoull(given, nullptr, 10);
#if defined(__SANITIZE_ADDRESS__)
  return underAddressSanitizer;
#else
  (void)underAddressSanitizer;
  return 1;
#endif
}

// Every lock the calls take, taken again from another thread: a lock left
// held (the session table, the error store, the framework's, the device
// cache's, the services') makes it hang, which the wait reports instead.
// Empty when all is well.
std::string probeLocks(Scenario& scenario, uint64_t point) {
  auto probe = std::async(std::launch::async, [&scenario] {
    use(scenario.good());
    ViSession handle = 0;
    ViInt32 count = 0;
    std::string result = std::to_string(zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count));
    if (handle != 0) scenario.handleTakenElsewhere(handle);
    ViBoolean current = 0;
    result += " " + std::to_string(zuVarnok_IsConfigurationCurrent(handle, &current));
    for (ViInt32 i = 0; i < count && count != 3; ++i) {
      char name[64] = {};
      zuVarnok_GetInstalledDeviceAttributeViString(handle, i, 0, sizeof name, name);
      result += std::string(" [") + name + "]";
    }
    result += " " + std::to_string(zuVarnok_CloseInstalledDevicesSession(handle));
    result += " " + std::to_string(zuVarnok_CloseInstalledDevicesSession(0));
    return result + " count " + std::to_string(count);
  });
  // Generous: it takes milliseconds; only a lock that is never given back
  // comes near this.
  if (probe.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    std::fprintf(stderr, "after allocation %llu a lock stays held: the probe hangs\n",
                 static_cast<unsigned long long>(point));
    std::_Exit(2);
  }
  const std::string result = probe.get();
  if (result == "0 0 0 -250200 count 3") return "";
  return "after allocation " + std::to_string(point) + " the probe gave " + result + "\n";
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
    // Describing a failure takes no lock but the error store's, which a
    // later run's calls take again.
    if (firedIn(run) != StepKind::kErrorInfo) {
      EXPECT_EQ(probeLocks(scenario, n), "");
    }
    if (!findings.empty() && ++failures == 10) break;
  }
  EXPECT_EQ(compareWithReference(reference, scenario.runPlain(), allowedAfterAllocationFailure), "");
}

// What a child process reports: whether the failure was injected, how many
// allocations were counted, and what was wrong.
struct ChildReport {
  bool fired = false;
  uint64_t calls = 0;
  std::string findings;
};

// Runs `child` in a process of its own; what it returns is its report, and
// a crash or a leak report (a non-zero exit) is a finding.
template <typename Child>
ChildReport inChild(Child&& child) {
  int channel[2];
  if (::pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    const std::string report = child();
    const char* at = report.data();
    for (size_t left = report.size(); left > 0;) {
      const ssize_t written = ::write(channel[1], at, left);
      if (written <= 0) break;
      at += written;
      left -= static_cast<size_t>(written);
    }
    ::close(channel[1]);
    std::exit(0);  // exit handlers run, and with them the leak check
  }
  ::close(channel[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(got));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ChildReport out;
  const size_t newline = report.find('\n');
  if (newline != std::string::npos) {
    out.fired = report[0] == '1';
    out.calls = std::strtoull(report.c_str() + 2, nullptr, 10);
    out.findings = report.substr(newline + 1);
  } else {
    out.findings = report;
  }
  if (WIFSIGNALED(status)) out.findings += "crashed with signal " + std::to_string(WTERMSIG(status)) + "\n";
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    out.findings += "ended with " + std::to_string(WEXITSTATUS(status)) + " (a leak report?)\n";
  }
  return out;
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
      findings += probeLocks(scenario, n);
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
