// SPDX-License-Identifier: MIT
#pragma once
// The list of translators built into the library: "mxlator_zuVarnok"
// first, "zuxlator_default" second, then the entries appended, in order.
// The process keeps one, the runtime's (runtime/Runtime.h); the free
// functions of Xlator.h reach that one. Building it allocates nothing, so
// the scripted host may install itself from its own static objects.
// Threads: none of its own lock; entries are appended and the scripted
// translator installed at start-up (or by a test) before any thread
// translates, and the list is read by any threads after that.
#include "zuxlator/Xlator.h"

namespace zuxlator {

class LocalRegistrations {
 public:
  LocalRegistrations();
  LocalRegistrations(const LocalRegistrations&) = delete;
  LocalRegistrations& operator=(const LocalRegistrations&) = delete;

  // The process's list.
  static LocalRegistrations& process();

  LocalXlatorRegistration* first() { return &scripted_; }
  // Appends an entry that lives as long as the list, at the tail.
  void append(LocalXlatorRegistration& registration);
  // The scripted host's create function and settings; a null create makes
  // "mxlator_zuVarnok" unavailable again (-52006).
  void installScripted(CreateXlatorFn create, const char* registrationInfo);

 private:
  LocalXlatorRegistration scripted_;
  LocalXlatorRegistration default_;
  LocalXlatorRegistration* tail_;
};

}  // namespace zuxlator
