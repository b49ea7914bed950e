// SPDX-License-Identifier: MIT
#pragma once
// The reference-counting root of the library's own service objects (the
// notification handler): an interlocked count, and a wrapper that gives a
// class the IUnknown operations on top of it.
#include <atomic>
#include <cstdint>
#include <new>

#include "zusysapi.h"

namespace zuslid {

class CZUComObjectRootBase {
 protected:
  CZUComObjectRootBase() = default;
  ~CZUComObjectRootBase() = default;

  std::atomic<uint32_t> refCount_{0};
};

// No lock of its own: the count changes only by interlocked steps.
struct CZUComMultiThreadModelNoCS {
  static uint32_t increment(std::atomic<uint32_t>& count) { return ++count; }
  static uint32_t decrement(std::atomic<uint32_t>& count) { return --count; }
};

template <class ThreadModel>
class CZUComObjectRootEx : public CZUComObjectRootBase {
 protected:
  uint32_t internalAddRef() { return ThreadModel::increment(refCount_); }
  uint32_t internalRelease() { return ThreadModel::decrement(refCount_); }
};

// T provides internalQueryInterface(iid) → the interface pointer or null.
template <class T>
class CZUComObject final : public T {
 public:
  // The new object with count 0; 0x8007000E when it cannot be allocated.
  static ZuSysResult createInstance(CZUComObject** out) {
    *out = new (std::nothrow) CZUComObject();
    return *out == nullptr ? kZuSysOutOfMemory : kZuSysOk;
  }

  ZuSysResult QueryInterface(const ZuSysGuid& iid, void** out) override {
    if (out == nullptr) return kZuSysNullPointer;
    *out = this->internalQueryInterface(iid);
    if (*out == nullptr) return kZuSysNoInterface;
    AddRef();
    return kZuSysOk;
  }
  uint32_t AddRef() override { return this->internalAddRef(); }
  uint32_t Release() override {
    const uint32_t count = this->internalRelease();
    if (count == 0) delete this;
    return count;
  }

 private:
  CZUComObject() = default;
  ~CZUComObject() override = default;
};

}  // namespace zuslid
