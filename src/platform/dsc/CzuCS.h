// SPDX-License-Identifier: MIT
#pragma once
// The toolcrib lock classes: an abstract lock and the critical section the
// framework manager uses. The critical section is recursive for its owner.
// Threads: lock and unlock on any thread, unlock on the one that locked.
#include <cstdint>
#include <mutex>

namespace Toolcrib {

class CzuSyncObject {
 public:
  CzuSyncObject() = default;
  CzuSyncObject(const CzuSyncObject&) = delete;
  CzuSyncObject& operator=(const CzuSyncObject&) = delete;
  virtual ~CzuSyncObject() = default;

  virtual bool setFlag(bool flag) { return flag_ = flag; }
  virtual bool lock(uint32_t timeout) = 0;
  virtual void unlock() = 0;

 protected:
  bool flag_ = false;
};

class CzuCS : public CzuSyncObject {
 public:
  // Ignores the timeout: every wait in the library is unbounded.
  bool lock(uint32_t timeout) override;
  void unlock() override;

 private:
  std::recursive_mutex section_;
};

}  // namespace Toolcrib
