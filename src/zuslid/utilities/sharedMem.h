// SPDX-License-Identifier: MIT
#pragma once
// Named memory blocks shared by every process on one root (or, where the
// shared directory cannot be used, by every process of one user; see
// SharedMemDirectory.h).
//
// holder.data is this process's copy of the block, the same for every open
// of the name in the process. Other processes see what is stored, and this
// one sees what they stored once it loads: callers load and store under
// the lock that guards the block.
#include <cstdint>
#include <string>

#include "zuerr/Status.h"

namespace zuslid {

class SharedMemRegistry;

struct SharedMemHolder {
  void* data = nullptr;
  uint32_t size = 0;
  SharedMemRegistry* registry = nullptr;  // the one it was opened in
};

namespace sharedMem {

// Finds or creates the block `name` of `size` bytes and fills the holder;
// true when it was created (then it reads as zeros). Another size than
// the block's fails with -52008 "Mismatched size".
bool open(uint32_t size, const char* name, SharedMemHolder& holder, zuerr::Status& status);
// The same in `registry` rather than the process's; the calls below use
// the holder's registry.
bool open(SharedMemRegistry& registry, uint32_t size, const char* name, SharedMemHolder& holder,
          zuerr::Status& status);
// Drops one reference; the last one frees the copy.
void close(SharedMemHolder& holder, zuerr::Status& status);

// The copy from the shared block: -52008 "Mismatched size" when the file
// no longer has the block's size (another process cut it), -52008 with
// errno when it cannot be read.
void load(const SharedMemHolder& holder, zuerr::Status& status);
// Bytes [offset, offset + length) of the copy into the shared block;
// -52008 with errno when they cannot be written (ENOSPC among others).
void store(const SharedMemHolder& holder, uint32_t offset, uint32_t length, zuerr::Status& status);
// What the user of a block says of what its file holds: "" when `found`
// can be believed, else what is wrong with it. `copy`, when given, is this
// process's copy, all of which `found` must still hold.
using Check = std::string (*)(const unsigned char* found, const unsigned char* copy);

// load, for a holder that can put its block right. Under the block's lock:
// a file removed or replaced since it was joined is joined again (and what
// was made afresh gets this process's copy); a block cut short, or one
// `check` refuses, is written again from this process's copy when that
// copy is sound (it was read from a block `check` believed). Each is said
// in the trace. Returns what `check` found wrong when the block cannot be
// put right (no such copy: a first user joining a damaged block); -52008
// as load when the file is cut short and cannot be put right.
std::string loadChecked(const SharedMemHolder& holder, Check check, zuerr::Status& status);
// The native path of the block's file, for reports.
std::string path(const SharedMemHolder& holder);

}  // namespace sharedMem
}  // namespace zuslid
