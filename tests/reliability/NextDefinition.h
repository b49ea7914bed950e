// SPDX-License-Identifier: MIT
#pragma once
// The next definition of a function the test program defines itself (the
// C library's, or a sanitizer's), looked up once.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace fault {

template <typename F>
F nextDefinition(std::atomic<F>& slot, const char* name) {
  F f = slot.load(std::memory_order_acquire);
  if (f != nullptr) return f;
  f = reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
  if (f == nullptr) std::abort();
  slot.store(f, std::memory_order_release);
  return f;
}

}  // namespace fault
