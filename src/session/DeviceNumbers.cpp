// SPDX-License-Identifier: MIT
#include "session/DeviceNumbers.h"

#include "session/DeviceRecord.h"
#include "zuerr/CheckedStatus.h"

namespace zuvarnok {

// Queues identities and records in parallel vectors, so that numbers[i] belongs to records_[i];
// records are held by bare pointer and must live until assign.
void DeviceNumbers::add(DeviceRecord& record, const zuslid::DeviceIdentity& identity) {
  identities_.push_back(identity);
  records_.push_back(&record);
}

void DeviceNumbers::assign() {
  std::vector<uint32_t> numbers(identities_.size());
  zuslid::DeviceManagement::numberAll(identities_.data(), identities_.size(), numbers.data(),
                                      zuerr::CheckedStatus());
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->setUnsigned(attr::kDeviceNumber, numbers[i]);
  // A failure raised by numberAll skips this, leaving the queue filled.
  identities_ = {};
  records_ = {};
}

}  // namespace zuvarnok
