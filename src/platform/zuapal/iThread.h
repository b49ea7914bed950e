// SPDX-License-Identifier: MIT
#pragma once
// A body of code that a tThreadController runs on a thread of its own.
#include "platform/zuapal/Namespace.h"

namespace nZUVARNOK100::nZUAPAL000 {

class iThread {
 public:
  virtual ~iThread() = default;
  virtual void run() = 0;
};

}  // namespace nZUVARNOK100::nZUAPAL000
