// SPDX-License-Identifier: MIT
#pragma once
// A service's fault of a file as the facade hands it over.
#include "FileParse.h"
#include "zuvarnok/internal/Diagnosis.h"

namespace zuvarnok::diagnosis {

inline FileFault faultOf(const zusys::FileFault& fault) {
  return {fault.problem.line, fault.problem.message, fault.unread, fault.error};
}

}  // namespace zuvarnok::diagnosis
