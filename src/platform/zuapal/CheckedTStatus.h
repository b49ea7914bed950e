// SPDX-License-Identifier: MIT
#pragma once
// A fresh tStatus for one step: when the scope ends holding an error and
// no other exception is in flight, the failure is raised as a status
// exception.
#include <exception>

#include "platform/zuapal/tStatus.h"

namespace nZUVARNOK100::nZUAPAL000 {

class CheckedTStatus {
 public:
  CheckedTStatus() : inFlight_(std::uncaught_exceptions()) {}
  CheckedTStatus(const CheckedTStatus&) = delete;
  CheckedTStatus& operator=(const CheckedTStatus&) = delete;
  ~CheckedTStatus() noexcept(false);

  tStatus& status() { return status_; }
  operator tStatus&() { return status_; }

 private:
  tStatus status_;
  int inFlight_;
};

}  // namespace nZUVARNOK100::nZUAPAL000
