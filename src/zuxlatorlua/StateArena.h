// SPDX-License-Identifier: MIT
#pragma once
// The memory of one script state. A state lives for one translation request
// and is closed at its end, so its blocks come from a few large chunks in
// order and are all given back at once when the state is closed; a block
// the interpreter frees is not reused. Large blocks, and every block once
// the chunks hold a bound, come from the C runtime and go back to it; the
// arena keeps them linked, so that destroying it frees whatever the state
// still held, closed or not.
#include <cstddef>
#include <memory>
#include <vector>

namespace zuxlatorlua {

class StateArena {
 public:
  StateArena() = default;
  StateArena(const StateArena&) = delete;
  StateArena& operator=(const StateArena&) = delete;
  ~StateArena();

  // lua_Alloc: ud is the arena.
  static void* allocate(void* ud, void* ptr, size_t oldSize, size_t newSize);

 private:
  // A block of the C runtime, linked before its contents.
  struct Loose {
    Loose* previous;
    Loose* next;
  };
  void* take(size_t size);
  bool owns(const void* ptr) const;
  void* looseAllocate(size_t size);
  void* looseReallocate(void* ptr, size_t size);
  void looseFree(void* ptr);
  void link(Loose* block);
  void unlink(Loose* block);

  struct Chunk {
    char* begin;
    size_t size;
  };
  std::vector<Chunk> chunks_;
  char* begin_ = nullptr;  // of the current chunk
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t chunked_ = 0;
  Loose* loose_ = nullptr;
};

}  // namespace zuxlatorlua
