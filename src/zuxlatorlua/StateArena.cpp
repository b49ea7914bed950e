// SPDX-License-Identifier: MIT
#include "zuxlatorlua/StateArena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zuxlatorlua {

namespace {

constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kFirstChunk = size_t{64} << 10;
// Blocks at least this large are the C runtime's (long strings, big tables).
constexpr size_t kLargeBlock = size_t{4} << 10;
// What the chunks may hold in all; a state that makes more garbage than
// this goes on with blocks of the C runtime, which are freed one by one.
constexpr size_t kChunkedLimit = size_t{16} << 20;

constexpr size_t rounded(size_t size) { return (size + kAlignment - 1) & ~(kAlignment - 1); }

// Room for the link before a loose block's contents, keeping them aligned.
constexpr size_t kLooseHead = rounded(sizeof(void*) * 2);

}  // namespace

StateArena::~StateArena() {
  for (const Chunk& chunk : chunks_) std::free(chunk.begin);
  while (loose_ != nullptr) {
    Loose* next = loose_->next;
    std::free(loose_);
    loose_ = next;
  }
}

void StateArena::link(Loose* block) {
  block->previous = nullptr;
  block->next = loose_;
  if (loose_ != nullptr) loose_->previous = block;
  loose_ = block;
}

void StateArena::unlink(Loose* block) {
  if (block->previous != nullptr) block->previous->next = block->next;
  else loose_ = block->next;
  if (block->next != nullptr) block->next->previous = block->previous;
}

void* StateArena::looseAllocate(size_t size) {
  if (size > SIZE_MAX - kLooseHead) return nullptr;
  auto* block = static_cast<Loose*>(std::malloc(kLooseHead + size));
  if (block == nullptr) return nullptr;
  link(block);
  return reinterpret_cast<char*>(block) + kLooseHead;
}

void* StateArena::looseReallocate(void* ptr, size_t size) {
  if (size > SIZE_MAX - kLooseHead) return nullptr;
  auto* block = reinterpret_cast<Loose*>(static_cast<char*>(ptr) - kLooseHead);
  unlink(block);
  auto* moved = static_cast<Loose*>(std::realloc(block, kLooseHead + size));
  if (moved == nullptr) {
    link(block);  // realloc left it as it was
    return nullptr;
  }
  link(moved);
  return reinterpret_cast<char*>(moved) + kLooseHead;
}

void StateArena::looseFree(void* ptr) {
  auto* block = reinterpret_cast<Loose*>(static_cast<char*>(ptr) - kLooseHead);
  unlink(block);
  std::free(block);
}

bool StateArena::owns(const void* ptr) const {
  const auto* p = static_cast<const char*>(ptr);
  // The newest chunk first: it holds most of the blocks.
  for (auto chunk = chunks_.rbegin(); chunk != chunks_.rend(); ++chunk) {
    if (p >= chunk->begin && p < chunk->begin + chunk->size) return true;
  }
  return false;
}

void* StateArena::take(size_t size) {
  size = rounded(size);
  if (size >= kLargeBlock) return nullptr;
  if (static_cast<size_t>(end_ - next_) < size) {
    const size_t chunkSize = chunks_.empty() ? kFirstChunk : chunks_.back().size * 2;
    if (chunked_ + chunkSize > kChunkedLimit) return nullptr;
    char* chunk = static_cast<char*>(std::malloc(chunkSize));
    if (chunk == nullptr) return nullptr;
    try {
      chunks_.push_back({chunk, chunkSize});
    } catch (...) {
      std::free(chunk);
      return nullptr;
    }
    chunked_ += chunkSize;
    begin_ = chunk;
    next_ = chunk;
    end_ = chunk + chunkSize;
  }
  void* block = next_;
  next_ += size;
  return block;
}

void* StateArena::allocate(void* ud, void* ptr, size_t oldSize, size_t newSize) {
  auto& arena = *static_cast<StateArena*>(ud);
  // Most calls ask for a new small block that the current chunk still has
  // room for.
  if (ptr == nullptr && newSize != 0) {
    const size_t size = rounded(newSize);
    if (size < kLargeBlock && static_cast<size_t>(arena.end_ - arena.next_) >= size) {
      void* block = arena.next_;
      arena.next_ += size;
      return block;
    }
  }
  if (newSize == 0) {
    auto* at = static_cast<char*>(ptr);
    // Closing the state frees every block: most are in the current chunk.
    const bool current = at >= arena.begin_ && at < arena.end_;
    if (at != nullptr && !current && !arena.owns(ptr)) arena.looseFree(ptr);
    // The last block taken gives its room back at once.
    if (current && at + rounded(oldSize) == arena.next_) arena.next_ = at;
    return nullptr;
  }
  const bool chunked = ptr != nullptr && arena.owns(ptr);
  if (ptr != nullptr && !chunked) return arena.looseReallocate(ptr, newSize);
  if (chunked && rounded(newSize) <= rounded(oldSize)) return ptr;
  // The last block taken grows where it is while its chunk has room.
  auto* at = static_cast<char*>(ptr);
  if (chunked && at + rounded(oldSize) == arena.next_ && rounded(newSize) < kLargeBlock &&
      static_cast<size_t>(arena.end_ - at) >= rounded(newSize)) {
    arena.next_ = at + rounded(newSize);
    return ptr;
  }
  void* block = arena.take(newSize);
  if (block == nullptr) block = arena.looseAllocate(newSize);
  if (block != nullptr && ptr != nullptr) std::memcpy(block, ptr, oldSize < newSize ? oldSize : newSize);
  // A chunked block moved out stays where it was until the state closes.
  return block;
}

}  // namespace zuxlatorlua
