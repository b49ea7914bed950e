// SPDX-License-Identifier: MIT
#include "Scenario.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include <map>
#include <sstream>

namespace reliability {

namespace {

constexpr ViStatus kServiceOutOfMemory = static_cast<ViStatus>(0x8007000Eu);
constexpr ViStatus kThreadNotCreated = -52008;
constexpr ViInt32 kTextAttributes[] = {0, 1, 2, 3, 4, 5, 6};
constexpr ViInt32 kNumberAttributes[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 20};

// The codes a step may end with when an allocation fails inside it, besides
// -52000 (out of memory), which every step may give.
//  - An open builds a session: the lower layers report a failed load of a
//    library (-52005: the library's own module, the service), the service's
//    failure as the factory raises it (its own out-of-memory result when the
//    device walk fails, -52003 for a failing property, the traditional DAQ
//    factory's -50300), and the framework initialisation's thread that
//    cannot be created (-52008: the thread's storage cannot be allocated).
//  - A resource name opens a session of its own: the same codes.
//  - The _Wirebench open on the broken installation fails anyway, with
//    its parse code or one of the open's codes.
//  - The extended error text is a size or the stored code whatever happens
//    inside the translation.
bool openCode(ViStatus status) {
  return status == ZUVARNOK_ERROR_INVALID_PARAMETER || status == ZUVARNOK_ERROR_SOFTWARE_FAULT ||
         status == ZUVARNOK_ERROR_TRADITIONAL_DAQ || status == kServiceOutOfMemory || status == kThreadNotCreated;
}

// The first few: one failure often makes every later value differ.
std::string joinFindings(const std::vector<std::string>& findings) {
  std::string out;
  for (size_t i = 0; i < findings.size() && i < 3; ++i) out += findings[i] + "\n";
  if (findings.size() > 3) out += "and " + std::to_string(findings.size() - 3) + " more\n";
  return out;
}

std::string describe(const Step& step) {
  std::ostringstream out;
  out << "'" << step.name << "' status " << step.status << " value '" << step.value << "'";
  if (step.fired) out << " (failure injected here)";
  return out.str();
}

}  // namespace

bool allowedAfterAllocationFailure(StepKind kind, ViStatus status) {
  if (status == ZUVARNOK_ERROR_MEMORY_FULL) return true;
  switch (kind) {
    case StepKind::kOpenInstalled:
    case StepKind::kOpenSupported:
    case StepKind::kResourceName:
    case StepKind::kWirebenchFailure:
      return openCode(status);
    case StepKind::kErrorInfo:
      return status > 0;
    case StepKind::kCurrent:
      return status == 0;  // see compareWithReference
    default:
      return false;
  }
}

// The change time (which no one can set) becomes now, so no cache keeps
// what it read; the modification time a second ago, so no reader waits for
// a writer that might still be writing.
void refresh(const Root& root) {
  timespec now[2] = {{0, UTIME_NOW}, {0, 0}};
  ::clock_gettime(CLOCK_REALTIME, &now[1]);
  now[1].tv_sec -= 1;
  ::utimensat(AT_FDCWD, root.path().c_str(), now, 0);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    ::utimensat(AT_FDCWD, entry.path().c_str(), now, AT_SYMLINK_NOFOLLOW);
  }
}

Scenario::Scenario(Opens opens) : opens_(opens) {
  writeEverySource(good_);
  writeBroken(broken_);
}

void Scenario::openSession(Transcript& out, const CallWrapper& wrap, bool installed) {
  Step step{installed ? "open installed" : "open supported",
            installed ? StepKind::kOpenInstalled : StepKind::kOpenSupported};
  ViSession handle = 0;
  ViInt32 count = 0;
  std::vector<char> text(opens_ == Opens::kWirebench ? 64 * 1024 : 1);
  step.fired = wrap([&] {
    const auto size = static_cast<ViInt32>(text.size());
    if (opens_ == Opens::kPlain) {
      step.status = installed ? zuVarnok_OpenInstalledDevicesSession("dmm", &handle, &count)
                              : zuVarnok_OpenSupportedDevicesSession("dmm", &handle, &count);
    } else {
      step.status = installed ? zuVarnok_OpenInstalledDevicesSession_Wirebench("dmm", &handle, &count, size, text.data())
                              : zuVarnok_OpenSupportedDevicesSession_Wirebench("dmm", &handle, &count, size, text.data());
    }
  });
  if (step.status != 0 && opens_ == Opens::kWirebench) step.value = text.data();
  if (step.status == 0) {
    step.value = "count " + std::to_string(count);
    // Handles count up from 1: a gap means an open that failed kept its
    // session in the table.
    if (handle != lastHandle_ + 1) {
      step.value += ", handle " + std::to_string(handle) + " after " + std::to_string(lastHandle_);
    }
    lastHandle_ = handle;
  }
  out.push_back(step);
  if (step.status != 0) return;

  const std::string prefix = installed ? "installed " : "supported ";
  readEverything(out, wrap, handle, count, prefix);

  Step close{prefix + "close", StepKind::kClose};
  close.fired = wrap([&] { close.status = zuVarnok_CloseInstalledDevicesSession(handle); });
  out.push_back(close);
  // A close that failed leaves the session in the table or took it out
  // already; either way a second close settles it.
  if (close.status != 0) {
    Step again{prefix + "close again", StepKind::kClose};
    again.status = zuVarnok_CloseInstalledDevicesSession(handle);
    if (again.status != 0 && again.status != ZUVARNOK_ERROR_INVALID_SESSION) out.push_back(again);
  }
}

void Scenario::readEverything(Transcript& out, const CallWrapper& wrap, ViSession handle, ViInt32 count,
                              const std::string& prefix) {
  for (ViInt32 index = 0; index < count; ++index) {
    const std::string device = prefix + "device " + std::to_string(index) + " ";
    for (const ViInt32 attribute : kTextAttributes) {
      Step step{device + "text " + std::to_string(attribute), StepKind::kGetter};
      char buffer[256] = {};
      step.fired = wrap([&] {
        step.status = zuVarnok_GetInstalledDeviceAttributeViString(handle, index, attribute, sizeof buffer, buffer);
      });
      step.value = buffer;
      out.push_back(step);
    }
    for (const ViInt32 attribute : kNumberAttributes) {
      Step step{device + "number " + std::to_string(attribute), StepKind::kGetter};
      ViInt32 value = 0;
      step.fired = wrap([&] {
        step.status = zuVarnok_GetInstalledDeviceAttributeViInt32(handle, index, attribute, &value);
      });
      step.value = std::to_string(value);
      out.push_back(step);
    }
  }
  Step current{prefix + "current", StepKind::kCurrent};
  ViBoolean isCurrent = 7;
  current.fired = wrap([&] { current.status = zuVarnok_IsConfigurationCurrent(handle, &isCurrent); });
  current.value = std::to_string(isCurrent);
  out.push_back(current);
}

Transcript Scenario::run(const CallWrapper& wrap) {
  // Every run does the whole work: what the library and the service keep
  // while their files stay unchanged (parsed descriptions, described
  // failures) is not kept from files changed in the last seconds.
  refresh(good_);
  refresh(broken_);
  Transcript out;
  use(good_);
  openSession(out, wrap, true);
  openSession(out, wrap, false);

  Step resource{"resource name", StepKind::kResourceName};
  char name[64] = {};
  resource.fired = wrap([&] { resource.status = zuVarnok_GetVISAResourceName("dmm", "DMM1", sizeof name, name); });
  resource.value = name;
  out.push_back(resource);

  // Closed already: fails, and the first such failure of the process stays
  // stored for the extended error text.
  Step failing{"failing getter", StepKind::kFailingCall};
  ViInt32 value = 0;
  failing.fired = wrap([&] { failing.status = zuVarnok_GetInstalledDeviceAttributeViInt32(lastHandle_, 0, 14, &value); });
  out.push_back(failing);

  Step text{"error text", StepKind::kErrorInfo};
  std::vector<char> buffer(64 * 1024);
  text.fired = wrap([&] { text.status = zuVarnok_GetExtendedErrorInfo(static_cast<ViInt32>(buffer.size()), buffer.data()); });
  text.value = buffer.data();
  out.push_back(text);

  use(broken_);
  Step wirebench{"failing _Wirebench open", StepKind::kWirebenchFailure};
  std::vector<char> errorBuffer(64 * 1024);
  ViSession handle = 0;
  ViInt32 count = 0;
  wirebench.fired = wrap([&] {
    wirebench.status = zuVarnok_OpenSupportedDevicesSession_Wirebench(
        "dmm", &handle, &count, static_cast<ViInt32>(errorBuffer.size()), errorBuffer.data());
  });
  wirebench.value = errorBuffer.data();
  out.push_back(wirebench);
  use(good_);
  return out;
}

std::string compareWithReference(const Transcript& reference, const Transcript& run,
                                 const std::function<bool(StepKind, ViStatus)>& allowed, bool sameStoredError) {
  std::map<std::string, const Step*> expected;
  for (const Step& step : reference) expected[step.name] = &step;
  std::vector<std::string> findings;
  bool firedBefore = false;
  size_t matched = 0;
  for (const Step& step : run) {
    const auto it = expected.find(step.name);
    if (it == expected.end()) {
      findings.push_back("unexpected step " + describe(step));
      continue;
    }
    ++matched;
    const Step& want = *it->second;
    if (!sameStoredError && step.kind == StepKind::kErrorInfo) {
      // Some error stays stored and is described.
      if (step.status >= 0 ? want.status < 0 : step.value.empty()) {
        findings.push_back("no stored error described: " + describe(step));
      }
      continue;
    }
    const bool sameResult = step.status == want.status && step.value == want.value;
    if (step.fired) {
      firedBefore = true;
      if (sameResult) continue;
      if (step.status == want.status && (step.kind == StepKind::kErrorInfo || step.kind == StepKind::kWirebenchFailure)) {
        continue;  // a description may come out shorter, never the code
      }
      if (step.status != want.status && allowed(step.kind, step.status)) continue;
      // A currency check that could not be made answers "not current", so
      // the caller looks again; it never claims a stale list is current.
      if (step.kind == StepKind::kCurrent && step.status == 0 && step.value == "0") continue;
      findings.push_back("after the injected failure: " + describe(step) + ", expected " + describe(want));
    } else if (!sameResult) {
      findings.push_back((firedBefore ? "later call wrong: " : "wrong: ") + describe(step) + ", expected " +
                         describe(want));
    }
  }
  // Calls are left out only after a failed open, whose session's getters
  // cannot run.
  if (matched != reference.size() && !firedBefore) findings.push_back("steps missing without a failure");
  return joinFindings(findings);
}

std::string serialize(const Transcript& transcript) {
  std::string out;
  const auto field = [&out](const std::string& text) { out += std::to_string(text.size()) + ":" + text; };
  for (const Step& step : transcript) {
    field(step.name);
    field(std::to_string(static_cast<int>(step.kind)));
    field(std::to_string(step.status));
    field(step.value);
    field(step.fired ? "1" : "0");
  }
  return out;
}

Transcript deserialize(const std::string& bytes) {
  Transcript out;
  size_t at = 0;
  const auto field = [&]() {
    const size_t colon = bytes.find(':', at);
    const size_t length = std::stoul(bytes.substr(at, colon - at));
    std::string text = bytes.substr(colon + 1, length);
    at = colon + 1 + length;
    return text;
  };
  while (at < bytes.size()) {
    Step step;
    step.name = field();
    step.kind = static_cast<StepKind>(std::stoi(field()));
    step.status = std::stoi(field());
    step.value = field();
    step.fired = field() == "1";
    out.push_back(std::move(step));
  }
  return out;
}

}  // namespace reliability
