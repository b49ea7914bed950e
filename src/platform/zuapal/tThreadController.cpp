// SPDX-License-Identifier: MIT
#include "platform/zuapal/tThreadController.h"

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"

namespace nZUVARNOK100::nZUAPAL000 {

// Lends one thread record to successive bodies: start refuses while the last thread is unjoined,
// and since the body is passed by address it must outlive its run.
tThreadController::~tThreadController() { thread_.close(); }

void tThreadController::runBody(void* body) { static_cast<iThread*>(body)->run(); }

void tThreadController::start(iThread& body, int32_t priority, const char* name,
                              tStatus& status) {
  if (thread_.joinable) {
    setCode(status, zuerr::codes::kThreadBusy, zuerr::kComponent,
            "zuapal\\protons\\thread\\tThreadController", 56);
    return;
  }
  // Reached only when no thread is joinable, so this close cannot detach a body that is still
  // running.
  thread_.close();
  thread_.create(&tThreadController::runBody, &body, priority, name, status);
}

void tThreadController::start(iThread& body, tStatus& status) {
  start(body, 0, zuerr::kComponent, status);
}

void tThreadController::join() { thread_.join(); }

}  // namespace nZUVARNOK100::nZUAPAL000
