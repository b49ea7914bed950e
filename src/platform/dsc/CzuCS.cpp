// SPDX-License-Identifier: MIT
#include "platform/dsc/CzuCS.h"

namespace Toolcrib {

bool CzuCS::lock(uint32_t /*timeout*/) {
  section_.lock();
  return true;
}

void CzuCS::unlock() { section_.unlock(); }

}  // namespace Toolcrib
