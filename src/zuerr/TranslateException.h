// SPDX-License-Identifier: MIT
#pragma once
#include "zuerr/Status.h"

namespace zuerr {

// Turns the exception in flight into `fresh`: a status exception gives its
// record, out-of-memory -52000, any other standard exception -52003.
// Call only from inside a catch block.
void translateException(Status& fresh);

}  // namespace zuerr
