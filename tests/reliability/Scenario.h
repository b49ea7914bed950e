// SPDX-License-Identifier: MIT
#pragma once
// The scenario the failure injection runs over, through the exported
// functions only: both kinds of open on an installation with every source
// of devices, every getter of every device, a resource name, the currency
// question, close, a failing call and its extended error text, and a
// failing _Wirebench call on a broken installation.
//
// A run gives a transcript: each exported call's status and result. A run
// without injection must give the reference transcript; in a run with an
// injected failure, the call during which it fired may end with one of the
// codes allowed for that step, and every later call must still be right.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ReliabilityRoots.h"
#include "zuVarnok.h"

namespace reliability {

enum class StepKind {
  kOpenInstalled,
  kOpenSupported,
  kGetter,
  kCurrent,
  kResourceName,
  kClose,
  kFailingCall,
  kErrorInfo,
  kWirebenchFailure,
};

struct Step {
  std::string name;
  StepKind kind;
  ViStatus status = 0;
  std::string value{};  // what the call gave besides its status
  bool fired = false;  // the injected failure happened during this call
};

using Transcript = std::vector<Step>;

// Called around each exported call: arms the injector for it and tells
// afterwards whether the injected failure fired during it.
using CallWrapper = std::function<bool(const std::function<void()>& call)>;

class Scenario {
 public:
  // kWirebench opens through the _Wirebench flavour, so that a failed open
  // leaves its description (with the debug lines) in the step's value.
  enum class Opens { kPlain, kWirebench };
  explicit Scenario(Opens opens = Opens::kPlain);

  // One run. Sessions the run opened are closed by the end of it, also
  // when an injected failure made a close fail.
  Transcript run(const CallWrapper& wrap);
  Transcript runPlain() { return run([](const std::function<void()>& call) { call(); return false; }); }

  // An open outside the scenario took this handle.
  void handleTakenElsewhere(ViSession handle) { lastHandle_ = handle; }

  const Root& good() const { return good_; }
  const Root& broken() const { return broken_; }

 private:
  void openSession(Transcript& out, const CallWrapper& wrap, bool installed);
  void readEverything(Transcript& out, const CallWrapper& wrap, ViSession handle, ViInt32 count,
                      const std::string& prefix);

  Opens opens_;
  Root good_;
  Root broken_;
  ViSession lastHandle_ = 0;  // the last handle any open of this process returned
};

// Marks every file and directory of the root changed now.
void refresh(const Root& root);

// The codes a step may end with when an allocation failed during it, besides
// the step's own result: see the table in the source.
bool allowedAfterAllocationFailure(StepKind kind, ViStatus status);

// Empty when `run` is what an injected run may give against the reference;
// otherwise what is wrong, one finding a line. Unless the process's stored
// error is the reference's, the extended error text only has to be one.
std::string compareWithReference(const Transcript& reference, const Transcript& run,
                                 const std::function<bool(StepKind, ViStatus)>& allowed,
                                 bool sameStoredError = true);

// A transcript as bytes, to pass it between processes.
std::string serialize(const Transcript& transcript);
Transcript deserialize(const std::string& bytes);

}  // namespace reliability
