// SPDX-License-Identifier: MIT
#pragma once
// The device numbers of one open: the factories name each record's
// identity as they find it, and the open numbers them all at its end, in
// that order, under one lock and one read of the numbering block.
#include <cstdint>
#include <vector>

#include "zuslid/DeviceManagement.h"

namespace zuvarnok {

class DeviceRecord;

class DeviceNumbers {
 public:
  void add(DeviceRecord& record, const zuslid::DeviceIdentity& identity);
  // Sets every named record's device number and forgets them; raises the
  // numbering's failure.
  void assign();

 private:
  std::vector<zuslid::DeviceIdentity> identities_;
  std::vector<DeviceRecord*> records_;
};

}  // namespace zuvarnok
