// SPDX-License-Identifier: MIT
#include "zuerr/CheckedStatus.h"

#include "zuerr/Exception.h"

namespace zuerr {

// Throws the held error at scope end, unless an exception begun since construction is unwinding.
CheckedStatus::~CheckedStatus() noexcept(false) {
  if (!status_.isError() || std::uncaught_exceptions() > inFlight_) return;
  throw Exception(std::move(status_));
}

}  // namespace zuerr
