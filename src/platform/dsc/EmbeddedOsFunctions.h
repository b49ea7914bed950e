// SPDX-License-Identifier: MIT
#pragma once
// The table of optional platform functions, found once per process. On
// Linux the executive's conversion is the UTF-8 encoder (UTF-8 is the
// system's default code page) and the allocator is the C runtime's.
#include <cstddef>
#include <cstdint>

namespace zu::dsc::osdep {

// The contract of the executive's wide-to-narrow conversion: with outSize
// 0 the size needed, else the bytes written; 0 on failure with errno set.
using WideCharToMultiByteFn = int (*)(uint32_t codePage, uint32_t flags, const char16_t* wide,
                                      int wideLength, char* out, int outSize,
                                      const char* defaultChar, int* usedDefault);

struct EmbeddedOsFunctions {
  WideCharToMultiByteFn wideCharToMultiByte = nullptr;
  void* (*mallocEntry)(size_t) = nullptr;
  void* (*reallocEntry)(void*, size_t) = nullptr;
  void (*freeEntry)(void*) = nullptr;

  // Throw std::bad_alloc when the entry is missing or fails.
  void* allocate(size_t size) const;
  void* reallocate(void* buffer, size_t size) const;
  void release(void* buffer) const;
};

// The process's table, built on first use (library start-up makes it).
const EmbeddedOsFunctions& embeddedOsFunctions();

}  // namespace zu::dsc::osdep
