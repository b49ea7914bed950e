// SPDX-License-Identifier: MIT
// Reference counting and QueryInterface for the service's objects.
#pragma once

#include <atomic>
#include <cstdint>

#include "zusysapi.h"

namespace zusys {

// An object of one interface. It is born with one reference, the one handed
// to whoever asked for it, and deletes itself when the last is released.
template <class Interface>
class ComObject : public Interface {
public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  ZuSysResult QueryInterface(const ZuSysGuid& iid, void** out) override {
    if (out == nullptr) return kZuSysNullPointer;
    if (iid == ImxSysUnknown::kIid || iid == Interface::kIid) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return kZuSysOk;
    }
    *out = nullptr;
    return kZuSysNoInterface;
  }

  uint32_t AddRef() override { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }

  uint32_t Release() override {
    const uint32_t left = count_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }

protected:
  ComObject() = default;
  virtual ~ComObject() = default;

private:
  std::atomic<uint32_t> count_{1};
};

}  // namespace zusys
