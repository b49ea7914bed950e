// SPDX-License-Identifier: MIT
// The program's allocation functions: they decide whether this call fails
// and otherwise hand it to the next definition (the C library's, or the
// sanitizer's).
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "FaultInjection.h"
#include "NextDefinition.h"

namespace {

std::atomic<int> armedScopes{0};
std::atomic<uint64_t> calls{0};
std::atomic<uint64_t> failAt{0};
std::atomic<bool> fired{false};

// Set while a real allocator runs, so that what it allocates inside (the
// C++ library's new calls malloc) is not counted a second time.
thread_local int passThrough = 0;

// A thread counts once its own routine runs: what a new thread allocates
// before (a sanitizer's set-up of it) is not the library's work.
thread_local bool routineRunning = false;

bool countsHere() { return routineRunning || ::gettid() == ::getpid(); }

}  // namespace

// A place for a debugger's breakpoint: the injected failure happens now.
extern "C" __attribute__((noinline)) void faultInjectionFired() {
  if (std::getenv("ZU_INJECT_TRACE") != nullptr) {
    void* frames[40];
    backtrace_symbols_fd(frames, backtrace(frames, 40), 2);
  }
}

namespace {

bool shouldFail() {
  if (armedScopes.load(std::memory_order_relaxed) == 0 || passThrough != 0 || !countsHere()) return false;
  const uint64_t n = calls.fetch_add(1, std::memory_order_relaxed) + 1;
  if (n != failAt.load(std::memory_order_relaxed)) return false;
  fired.store(true, std::memory_order_relaxed);
  faultInjectionFired();
  return true;
}

struct PassThrough {
  PassThrough() { ++passThrough; }
  ~PassThrough() { --passThrough; }
};


using NewFn = void* (*)(size_t);
using NewNothrowFn = void* (*)(size_t, const std::nothrow_t&);
using NewAlignedFn = void* (*)(size_t, std::align_val_t);
using NewAlignedNothrowFn = void* (*)(size_t, std::align_val_t, const std::nothrow_t&);

std::atomic<NewFn> realNew{nullptr}, realNewArray{nullptr};
std::atomic<NewNothrowFn> realNewNothrow{nullptr}, realNewArrayNothrow{nullptr};
std::atomic<NewAlignedFn> realNewAligned{nullptr}, realNewArrayAligned{nullptr};
std::atomic<NewAlignedNothrowFn> realNewAlignedNothrow{nullptr}, realNewArrayAlignedNothrow{nullptr};

template <typename F, typename... Args>
void* forward(std::atomic<F>& slot, const char* name, Args... args) {
  F f = fault::nextDefinition(slot, name);
  PassThrough scope;
  return f(args...);
}

template <typename F, typename... Args>
void* newOrThrow(std::atomic<F>& slot, const char* name, Args... args) {
  if (shouldFail()) throw std::bad_alloc();
  return forward(slot, name, args...);
}

template <typename F, typename... Args>
void* newOrNull(std::atomic<F>& slot, const char* name, Args... args) {
  if (shouldFail()) return nullptr;
  return forward(slot, name, args...);
}

}  // namespace

namespace fault {

void startAllocationRun(uint64_t n) {
  calls = 0;
  fired = false;
  failAt = n;
}

RunCount endAllocationRun() {
  failAt = 0;
  return {calls.load(), fired.load()};
}

bool allocationFired() { return fired.load(); }

Armed::Armed() { ++armedScopes; }
Armed::~Armed() { --armedScopes; }

}  // namespace fault

// Visible to the shared libraries: this program is built with hidden
// visibility by default.
#pragma GCC visibility push(default)

// The C allocator is called by name, not through dlsym, which allocates
// itself: the sanitizer's when there is one, else the C library's.
extern "C" {

void* __interceptor_malloc(size_t) __attribute__((weak));
void* __interceptor_calloc(size_t, size_t) __attribute__((weak));
void* __interceptor_realloc(void*, size_t) __attribute__((weak));
void __interceptor_free(void*) __attribute__((weak));
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
  if (shouldFail()) {
    errno = ENOMEM;
    return nullptr;
  }
  PassThrough scope;
  return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (shouldFail()) {
    errno = ENOMEM;
    return nullptr;
  }
  PassThrough scope;
  return __interceptor_calloc != nullptr ? __interceptor_calloc(count, size) : __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  // A size of 0 frees: nothing that could fail.
  if (size != 0 && shouldFail()) {
    errno = ENOMEM;
    return nullptr;
  }
  PassThrough scope;
  return __interceptor_realloc != nullptr ? __interceptor_realloc(pointer, size) : __libc_realloc(pointer, size);
}

void free(void* pointer) {
  if (__interceptor_free != nullptr) {
    __interceptor_free(pointer);
  } else {
    __libc_free(pointer);
  }
}

}  // extern "C"

void* operator new(size_t size) { return newOrThrow(realNew, "_Znwm", size); }
void* operator new[](size_t size) { return newOrThrow(realNewArray, "_Znam", size); }
void* operator new(size_t size, const std::nothrow_t& tag) noexcept {
  return newOrNull(realNewNothrow, "_ZnwmRKSt9nothrow_t", size, tag);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return newOrNull(realNewArrayNothrow, "_ZnamRKSt9nothrow_t", size, tag);
}
void* operator new(size_t size, std::align_val_t align) {
  return newOrThrow(realNewAligned, "_ZnwmSt11align_val_t", size, align);
}
void* operator new[](size_t size, std::align_val_t align) {
  return newOrThrow(realNewArrayAligned, "_ZnamSt11align_val_t", size, align);
}
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return newOrNull(realNewAlignedNothrow, "_ZnwmSt11align_val_tRKSt9nothrow_t", size, align,
                   tag);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return newOrNull(realNewArrayAlignedNothrow, "_ZnamSt11align_val_tRKSt9nothrow_t", size, align,
                   tag);
}

namespace {

struct ThreadStart {
  void* (*routine)(void*);
  void* argument;
};

void* startCounting(void* start) {
  const ThreadStart what = *static_cast<ThreadStart*>(start);
  {
    PassThrough scope;
    delete static_cast<ThreadStart*>(start);
  }
  routineRunning = true;
  return what.routine(what.argument);
}

using PthreadCreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
std::atomic<PthreadCreateFn> realPthreadCreate{nullptr};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                              void* argument) {
  ThreadStart* start = nullptr;
  {
    PassThrough scope;  // the test's own bookkeeping
    start = new (std::nothrow) ThreadStart{routine, argument};
  }
  if (start == nullptr) return EAGAIN;
  const int result = fault::nextDefinition(realPthreadCreate, "pthread_create")(thread, attributes, startCounting, start);
  if (result != 0) {
    PassThrough scope;
    delete start;
  }
  return result;
}
#pragma GCC visibility pop
