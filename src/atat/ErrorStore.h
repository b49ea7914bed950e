// SPDX-License-Identifier: MIT
#pragma once
// The store of the first failure of the process. The process has one, the
// runtime's (runtime/Runtime.h).
// Threads: every call may run at once on any threads (one mutex).
#include <mutex>
#include <string>

#include "zuerr/Status.h"

namespace atat {

class ErrorStore {
 public:
  virtual ~ErrorStore() = default;
  // Copies the record in by the precedence rule; true when the code was
  // taken and its text copied.
  virtual bool store(const zuerr::Status& record);
  // Copies the stored record out; the store keeps it.
  virtual bool retrieve(zuerr::Status& out);
  virtual std::string contextText();
  // Context length plus 1 (0 when none); copies at most size-1 characters.
  virtual int32_t contextInto(char* buffer, int32_t size);
  virtual void clear();

  static ErrorStore& instance();

 private:
  std::mutex mutex_;
  zuerr::Status record_;
};

}  // namespace atat
