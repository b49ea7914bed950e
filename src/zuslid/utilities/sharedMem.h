#pragma once
// Named memory blocks shared by every process on one root.
#include <cstdint>

#include "zuerr/Status.h"

namespace zuslid {

struct SharedMemHolder {
  void* data = nullptr;
  uint32_t size = 0;
};

namespace sharedMem {

// Finds or creates the block `name` of `size` bytes and fills the holder;
// true when it was created (then it reads as zeros). Another size than
// the block's fails with -52008 "Mismatched size".
bool open(uint32_t size, const char* name, SharedMemHolder& holder, zuerr::Status& status);
// Drops one reference; the last one unmaps the block.
void close(SharedMemHolder& holder, zuerr::Status& status);

}  // namespace sharedMem
}  // namespace zuslid
