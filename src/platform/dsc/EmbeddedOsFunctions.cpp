// SPDX-License-Identifier: MIT
#include "platform/dsc/EmbeddedOsFunctions.h"

#include <cstdlib>
#include <new>

#include "platform/dsc/Utf8Encoder.h"

namespace zu::dsc::osdep {

// Routes allocation through a table of function pointers, built once from the C runtime's
// allocator and the UTF-8 encoder. A missing entry acts like a failed allocation, while release
// without one does nothing.
void* EmbeddedOsFunctions::allocate(size_t size) const {
  void* buffer = mallocEntry != nullptr ? mallocEntry(size) : nullptr;
  if (buffer == nullptr) throw std::bad_alloc();
  return buffer;
}

void* EmbeddedOsFunctions::reallocate(void* buffer, size_t size) const {
  void* grown = reallocEntry != nullptr ? reallocEntry(buffer, size) : nullptr;
  // Null for size 0 is passed on, as realloc may free the buffer and return null. After a throw
  // the old buffer is still the caller's.
  if (grown == nullptr && size != 0) throw std::bad_alloc();
  return grown;
}

void EmbeddedOsFunctions::release(void* buffer) const {
  if (freeEntry != nullptr) freeEntry(buffer);
}

namespace {

EmbeddedOsFunctions build() {
  EmbeddedOsFunctions table;
  table.wideCharToMultiByte = &utf8WideCharToMultiByte;
  table.mallocEntry = &std::malloc;
  table.reallocEntry = &std::realloc;
  table.freeEntry = &std::free;
  return table;
}

// Built at load, before other threads can ask for it.
[[maybe_unused]] const EmbeddedOsFunctions& builtAtLoad = embeddedOsFunctions();

}  // namespace

const EmbeddedOsFunctions& embeddedOsFunctions() {
  // A local static is initialised once even when threads race.
  static const EmbeddedOsFunctions table = build();
  return table;
}

}  // namespace zu::dsc::osdep
