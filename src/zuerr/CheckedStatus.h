// SPDX-License-Identifier: MIT
#pragma once
// A fresh status record for one step at a component boundary: when the
// scope ends holding an error and no other exception is in flight, the
// record is raised as a status exception. Usable as a temporary:
//   store.getName(index, zuerr::CheckedStatus());
#include <exception>

#include "zuerr/Status.h"

namespace zuerr {

class CheckedStatus {
 public:
  CheckedStatus() : inFlight_(std::uncaught_exceptions()) {}
  CheckedStatus(const CheckedStatus&) = delete;
  CheckedStatus& operator=(const CheckedStatus&) = delete;
  ~CheckedStatus() noexcept(false);

  Status& status() { return status_; }
  operator Status&() { return status_; }

 private:
  Status status_;
  int inFlight_;
};

}  // namespace zuerr
