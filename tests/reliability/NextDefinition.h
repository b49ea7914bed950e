// SPDX-License-Identifier: MIT
#pragma once
// The next definition of a function the test program defines itself (the
// C library's, or a sanitizer's), looked up once.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace fault {

// The type of a pointer to a function of the signature of f, without the
// attributes the C library declares some with (nonnull, ...), which a
// template argument would drop with a warning.
template <typename R, typename... A>
R (*plainPointer(R (*f)(A...)))(A...);
template <typename R, typename... A>
R (*plainPointer(R (*f)(A..., ...)))(A..., ...);
#define ZU_PLAIN_POINTER(name) decltype(::fault::plainPointer(&::name))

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
