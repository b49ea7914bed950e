// SPDX-License-Identifier: MIT
#pragma once
// One per exported call: resolves the caller's handle and turns the
// exception in flight into the caller's status record.
#include <cstdint>

#include "atat/Session.h"
#include "zuerr/Failure.h"
#include "zuerr/Status.h"
#include "zuerr/TranslateException.h"

namespace atat {

template <typename Manager, typename Codes>
class ErrorHandler {
 public:
  using Reference = typename Manager::Reference;

  ErrorHandler(Manager& manager, zuerr::Status& status)
      : manager_(manager), status_(status), code_(status.code) {}
  virtual ~ErrorHandler() = default;

  // A counted reference, which the handler holds for the length of the
  // call; -250200 when the handle names no open session.
  const Reference& resolveSession(uint32_t handle) {
    if (!session_) session_ = manager_.lookup(handle);
    if (!session_) raiseInvalidSession();
    return session_;
  }

  // use(session) for a short read, the handle resolved as above; no
  // reference is taken: the table keeps the session (Manager::read).
  template <typename Use>
  decltype(auto) readSession(uint32_t handle, Use&& use) {
    if (session_) return use(*session_);
    return manager_.read(handle, [&](auto* session) -> decltype(auto) {
      if (session == nullptr) raiseInvalidSession();
      return use(*session);
    });
  }

  // Call from inside a catch block.
  bool handleCurrentException() {
    zuerr::Status fresh;
    zuerr::translateException(fresh);
    if (fresh.code >= 0) return false;
    code_ = fresh.code;
    zuerr::merge(status_, fresh);
    return true;
  }

  int32_t code() const { return code_; }

  // A failure the routine recorded instead of raising it, taken as
  // handleCurrentException takes a raised one. Returns what the routine
  // returns: the handler's code.
  int32_t report(zuerr::Status& failure) {
    if (failure.code < 0) {
      code_ = failure.code;
      zuerr::merge(status_, failure);
    }
    return code_;
  }

 private:
  [[noreturn]] static void raiseInvalidSession() {
    zuerr::Failure(Codes::kInvalidSessionHandle, "Errors::invalidSessionHandleError",
                   {"atat/session/ErrorHandler", 28})
        .raise();
  }

  Reference session_;
  Manager& manager_;
  zuerr::Status& status_;
  int32_t code_;
};

}  // namespace atat
