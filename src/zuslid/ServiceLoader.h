// SPDX-License-Identifier: MIT
#pragma once
// The one way a service library is bound: loaded and its entry points
// looked up by its table, once, with the outcome kept (the loader's
// reason, the entry points missing) for the error description and the
// doctor. A bound library is never unloaded.
// Threads: bind and outcome may run at once on any threads (one mutex).
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/zuapal/tStatus.h"
#include "zuslid/ServiceTables.h"

namespace zuslid {

struct ServiceBinding {
  enum class State { kBound, kNotLoadable, kEntryMissing };
  State state = State::kNotLoadable;
  // The file handed to the loader; a bare name when none is beside the
  // library, so that the loader's own rules look for it.
  std::string file;
  // Why it is not bound: the loader's message, or the entry points it lacks.
  std::string reason;
  std::vector<std::string> missing;  // required entry points the library lacks, in table order
  // Required, then optional, in table order; all null unless bound.
  std::vector<void*> entries;
  // The platform record of the failure: the load's -52005, or that of the
  // first lookup that failed.
  zuapal::tStatus failure;

  bool bound() const { return state == State::kBound; }
};

class ServiceLoader {
 public:
  // Over the table's own module name.
  explicit ServiceLoader(const ServiceTable& table);
  ServiceLoader(const ServiceTable& table, std::string moduleName);
  ServiceLoader(const ServiceLoader&) = delete;
  ServiceLoader& operator=(const ServiceLoader&) = delete;

  struct Attempt {
    std::shared_ptr<const ServiceBinding> binding;
    bool fresh = false;  // this call made the attempt
  };
  // The kept outcome; the first call (and, for a table that looks again,
  // a call after an unloadable outcome) makes the attempt.
  Attempt bind();
  // Loads moduleName instead, from a fresh attempt at the next bind on
  // (tests point a service elsewhere to make its binding fail).
  void pointAt(std::string moduleName);

 private:
  std::shared_ptr<const ServiceBinding> attempt() const;

  const ServiceTable& table_;
  std::string moduleName_;
  std::mutex mutex_;
  std::shared_ptr<const ServiceBinding> kept_;
};

}  // namespace zuslid
