// SPDX-License-Identifier: MIT
#pragma once
// Owning holders for what the system configuration service hands out:
// counted objects, given back with Release, and wide texts, freed through
// the process's allocator.
#include <memory>
#include <new>
#include <string>

#include "zusysapi.h"

namespace zuvarnok {

struct ServiceRelease {
  void operator()(ImxSysUnknown* object) const { object->Release(); }
};
template <class T>
using ServiceRef = std::unique_ptr<T, ServiceRelease>;

struct ServiceTextFree {
  void operator()(char16_t* text) const;
};
using ServiceText = std::unique_ptr<char16_t, ServiceTextFree>;

// The out argument of a service call, adopted by `owner` when the call
// returns: service.call(OutArg(owner)).
template <class Holder>
class OutArg {
 public:
  explicit OutArg(Holder& owner) : owner_(owner) {}
  ~OutArg() { owner_.reset(raw_); }
  operator typename Holder::pointer*() { return &raw_; }

 private:
  Holder& owner_;
  typename Holder::pointer raw_ = nullptr;
};

// Where a failing service call is passed over, out of memory is not: a
// value lost for want of memory would make a wrong device list.
inline ZuSysResult unlessOutOfMemory(ZuSysResult result) {
  if (result == kZuSysOutOfMemory) throw std::bad_alloc();
  return result;
}

// The service's wide text as 8-bit text in the system's code page; a null
// text is empty.
std::string narrowed(const char16_t* text);
// Each byte becomes one wide character.
std::u16string widenedByByte(const std::string& text);

}  // namespace zuvarnok
