// SPDX-License-Identifier: MIT
#include "zuslid/utilities/SharedMemRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/SafeFile.h"
#include "platform/dsc/Trace.h"
#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/utilities/CacheFile.h"
#include "zuslid/utilities/FileLock.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

namespace {

// Gives a process named blocks of bytes that it shares with other processes through files.
// createOrOpen counts one more reference on a block already open here, or opens and joins its file
// through map; the address it hands out is the key by which the other calls look the block up.
// Locks on two bytes of the file decide whether a block starts as zeros or is joined as it stands.
// loadChecked also follows a file that was replaced at its path and can write this process's copy
// back. The mutex stays held during file waits, so a slow join delays other callers.
constexpr const char* kSource = "zuslid\\utilities\\sharedMem";
// Both lock bytes also belong to the block's data. Record locks are advisory, so they do not stop
// pread or pwrite there.
constexpr off_t kJoinByte = 0;
constexpr off_t kHoldByte = 1;
constexpr uint32_t kTraceLevel = 0x4000;

void recordMismatchedSize(const std::string& path, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, 68})
      .comment("Mismatched size")
      .usage("kUsageTypeFilePath", path)
      .recordInto(status);
}

void recordMemoryFull(zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kMemoryFull, "zuapalerr_memoryFull", {"zuhtl/err/Allocator", 32},
                 nullptr)
      .recordInto(status);
}

// Zeros over the first `size` bytes of `file`.
int writeZeros(int file, uint32_t size) {
  static const unsigned char kZeros[16384] = {};
  for (uint32_t done = 0; done < size;) {
    // Each turn writes at most one buffer: 40000 bytes go out as 16384, 16384 and 7232. A short
    // write just moves `done` less far.
    const ssize_t put = ::pwrite(file, kZeros, std::min<size_t>(sizeof kZeros, size - done), done);
    if (put < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so it is reported as EIO instead of being tried again
    // without end.
    if (put <= 0) return put < 0 ? errno : EIO;
    done += static_cast<uint32_t>(put);
  }
  return 0;
}

// Zeros of `size` bytes with their space reserved, so that a full file
// system shows here (ENOSPC) and not at a later write. A file of that size
// whose space is all there gets its zeros written over it: emptying it and
// reserving its space again costs the file system a journal commit.
int remake(int file, uint32_t size) {
  struct stat info {};
  // st_blocks counts units of 512 bytes, so a 4096-byte block needs at least 8. A sparse file of
  // the right length has fewer and takes the longer way below.
  if (::fstat(file, &info) == 0 && static_cast<uint64_t>(info.st_size) == size &&
      static_cast<uint64_t>(info.st_blocks) * 512 >= size)
    return writeZeros(file, size);
  // A signal is no reason to give up either step.
  int result;
  while ((result = ::ftruncate(file, 0)) != 0 && errno == EINTR) {
  }
  if (result != 0) return errno;
  // posix_fallocate returns its error instead of setting errno, so the loop tests the result
  // itself. The space it adds after the cut to length 0 reads as zeros.
  while ((result = ::posix_fallocate(file, 0, size)) == EINTR) {
  }
  return result;
}

// Joins the block in `file` or remakes it when no process holds it, under
// the join lock. Leaves this process holding the block.
bool join(int file, const std::string& path, uint32_t size, bool& created, zuerr::Status& status) {
  // One deadline covers both waits below; the second gets only the time the first left over.
  const std::optional<zuwait::Clock::time_point> deadline = lockDeadline(kSource, 63, status);
  if (!deadline) return false;
  if (const int error = filelock::lock(file, F_WRLCK, kJoinByte, 1, *deadline); error != 0) {
    recordLockFailure(kSource, 66, path, error, status, LockHolder::kOtherProcess,
                      filelock::holderOf(file, F_WRLCK, kJoinByte, 1));
    return false;
  }
  // A read lock of another process on this byte refuses the write lock, so success means nobody
  // else holds the block and its contents may go. Any other result leads to the branch that waits
  // for a read lock and keeps them.
  created = filelock::tryLock(file, F_WRLCK, kHoldByte, 1) == 0;
  if (created) {
    if (const int error = remake(file, size); error != 0) {
      recordFileFault(kSource, 72, path, error, status);
    } else {
      filelock::tryLock(file, F_RDLCK, kHoldByte, 1);  // from write to read: cannot conflict
    }
  } else if (const int error = filelock::lock(file, F_RDLCK, kHoldByte, 1, *deadline); error != 0) {
    recordLockFailure(kSource, 77, path, error, status, LockHolder::kOtherProcess,
                      filelock::holderOf(file, F_RDLCK, kHoldByte, 1));
  } else {
    // The size is compared under the read lock, because from then on no other process can get the
    // write lock and remake the file.
    struct stat info {};
    if (::fstat(file, &info) != 0) {
      recordFileFault(kSource, 81, path, errno, status);
    } else if (static_cast<uint64_t>(info.st_size) != size) {
      recordMismatchedSize(path, status);
    }
  }
  // Only the join lock is given up here. The hold on byte 1 stays, or goes with the file when the
  // caller closes it after a failure.
  filelock::unlock(file, kJoinByte, 1);
  return !status.isError();
}

}  // namespace

// One segment per name also protects the locks: closing any descriptor of a file drops all record
// locks the process has on it, so a second open of the same block could end the first one's hold.
// The private helpers expect section_ to be held already; the mutex is not recursive.
SharedMemSegment* SharedMemRegistry::find(const char* name) {
  const std::string_view wanted(name);
  for (const std::unique_ptr<SharedMemSegment>& segment : segments_) {
    if (segment->name.view() == wanted) return segment.get();
  }
  return nullptr;
}

// Matches only the start address that createOrOpen gave out. For any other pointer the public
// calls return without setting an error.
SharedMemSegment* SharedMemRegistry::segmentAt(void* data) {
  for (const std::unique_ptr<SharedMemSegment>& segment : segments_) {
    if (segment->data.get() == data) return segment.get();
  }
  return nullptr;
}

std::unique_ptr<SharedMemSegment> SharedMemRegistry::map(const char* name, uint32_t size, bool& created,
                                                         zuerr::Status& status) {
  PlaceProblem problem;
  const SharedMemPlace* place = places_.find(problem, false);
  zufile::Descriptor file;
  FileIdentity identity;
  if (place != nullptr) file = openCacheFile(*place, name, problem, &identity);
  if (!file) {
    recordUnusableFile(kSource, 122, problem, status);
    return nullptr;
  }
  const std::string path = place->path + "/" + name;
  // Closing the file on failure gives up every lock taken on it.
  if (!join(file.get(), path, size, created, status)) return nullptr;
  touch(file.get());
  std::unique_ptr<SharedMemSegment> segment;
  try {
    segment = std::make_unique<SharedMemSegment>();
    // The copy starts as zeros even when an existing block was joined; the file's contents arrive
    // only with a later load.
    segment->data = std::make_unique<unsigned char[]>(size);
    segment->name.assign(name, status);
    segment->path = path;
  } catch (const std::bad_alloc&) {
    recordMemoryFull(status);
  }
  // Catches a failure that the name assignment put in the status as well as the bad_alloc above.
  if (status.isError()) return nullptr;
  segment->size = size;
  segment->references = 1;
  segment->file = std::move(file);
  segment->held = identity;
  return segment;
}

// False stands for "joined" and "failed" alike; the caller tells them apart by `*data` or the
// status.
bool SharedMemRegistry::createOrOpen(const char* name, uint32_t size, void** data,
                                     zuerr::Status& status) {
  std::lock_guard lock(section_);
  *data = nullptr;
  if (SharedMemSegment* existing = find(name)) {
    if (existing->size != size) {
      recordMismatchedSize(existing->path, status);
      return false;
    }
    ++existing->references;
    *data = existing->data.get();
    return false;
  }
  bool created = false;
  std::unique_ptr<SharedMemSegment> segment = map(name, size, created, status);
  if (!segment) return false;
  // The copy is a heap array of its own, so this address stays valid when the vector grows.
  void* copy = segment->data.get();
  try {
    segments_.push_back(std::move(segment));
  } catch (const std::bad_alloc&) {
    recordMemoryFull(status);
    return false;
  }
  *data = copy;
  return created;
}

void SharedMemRegistry::release(void* data) {
  std::lock_guard lock(section_);
  const auto at = std::find_if(segments_.begin(), segments_.end(),
                               [data](const std::unique_ptr<SharedMemSegment>& s) { return s->data.get() == data; });
  if (at == segments_.end()) return;
  // After two successful createOrOpen calls the first release leaves a count of 1 and returns. The
  // second erases the segment, which frees the copy and closes the file, and so drops the read
  // lock.
  if (--(*at)->references > 0) return;
  segments_.erase(at);
}

// False means a wrong length only. A failed system call returns true with the error in the status,
// so the bytes count only when the result is true and the status is clear.
bool SharedMemRegistry::read(const SharedMemSegment& segment, unsigned char* bytes, zuerr::Status& status,
                             const struct stat* looked) {
  struct stat info {};
  if (looked != nullptr) {
    info = *looked;
  } else if (::fstat(segment.file.get(), &info) != 0) {
    recordFileFault(kSource, 198, segment.path, errno, status);
    return true;
  }
  if (static_cast<uint64_t>(info.st_size) != segment.size) return false;
  size_t done = 0;
  while (done < segment.size) {
    const ssize_t got = ::pread(segment.file.get(), bytes + done, segment.size - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      recordFileFault(kSource, 207, segment.path, errno, status);
      return true;
    }
    if (got == 0) return false;  // cut short since the fstat
    done += static_cast<size_t>(got);
  }
  return true;
}

// Reads straight over the copy, without a check, and leaves `believed` as it was.
void SharedMemRegistry::load(void* data, zuerr::Status& status) {
  if (status.isError()) return;
  std::lock_guard lock(section_);
  SharedMemSegment* segment = segmentAt(data);
  if (segment == nullptr) return;
  if (!read(*segment, static_cast<unsigned char*>(data), status)) recordMismatchedSize(segment->path, status);
}

// Asks for a renewed place, since the directory may have gone along with the file. The data array
// is not touched, so the address callers hold stays valid.
bool SharedMemRegistry::rejoin(SharedMemSegment& segment, bool& created, zuerr::Status& status) {
  PlaceProblem problem;
  const SharedMemPlace* place = places_.find(problem, true);
  zufile::Descriptor file;
  FileIdentity identity;
  if (place != nullptr) file = openCacheFile(*place, segment.name.c_str(), problem, &identity);
  if (!file) {
    recordUnusableFile(kSource, 230, problem, status);
    return false;
  }
  const std::string path = place->path + "/" + segment.name.c_str();
  if (!join(file.get(), path, segment.size, created, status)) return false;
  touch(file.get());
  try {
    // Assigned before the file is swapped, so running out of memory here leaves the old path with
    // the old file.
    segment.path = path;
  } catch (const std::bad_alloc&) {
    recordMemoryFull(status);
    return false;
  }
  segment.file = std::move(file);
  segment.held = identity;
  return true;
}

void SharedMemRegistry::restore(const SharedMemSegment& segment, zuerr::Status& status) {
  int result;
  // Brings a file that was cut short or has grown to the exact size; the loop below then
  // overwrites every byte of it.
  while ((result = ::ftruncate(segment.file.get(), segment.size)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    recordFileFault(kSource, 252, segment.path, errno, status);
    return;
  }
  const unsigned char* bytes = segment.data.get();
  size_t done = 0;
  while (done < segment.size) {
    const ssize_t put = ::pwrite(segment.file.get(), bytes + done, segment.size - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      recordFileFault(kSource, 261, segment.path, put < 0 ? errno : EIO, status);
      return;
    }
    done += static_cast<size_t>(put);
  }
}

// A non-empty result is the check's complaint about a block that was not restored from this
// process's copy. An empty one covers accepted, restored, unknown and failed, so the status must
// be looked at too.
std::string SharedMemRegistry::loadChecked(void* data, std::string (*check)(const unsigned char*, const unsigned char*),
                                           zuerr::Status& status) {
  if (status.isError()) return {};
  std::lock_guard lock(section_);
  SharedMemSegment* segment = segmentAt(data);
  if (segment == nullptr) return {};
  auto* copy = static_cast<unsigned char*>(data);
  const bool copySound = segment->believed;
  bool rejoined = false;
  bool created = false;
  // The look at the path gives the status of the file held when it is
  // still there, so the read needs none of its own.
  struct stat there {};
  const int error = checkStillAtPath(segment->file.get(), segment->held, segment->path, &there);
  if (error != 0) {
    if (error != ESTALE) {
      recordFileFault(kSource, 280, segment->path, error, status);
      return {};
    }
    if (!rejoin(*segment, created, status)) return {};
    rejoined = true;
    // A file just made holds only zeros, so a believed copy is written back into it. If another
    // process had made the file first, its contents are read and checked instead.
    if (created && copySound) {
      restore(*segment, status);
      if (!status.isError()) {
        zu::dsc::trace(kTraceLevel, {kSource, 288},
                       "device-number block %s was removed or replaced; made it again from this process's copy",
                       segment->path.c_str());
      }
      return {};
    }
    zu::dsc::trace(kTraceLevel, {kSource, 294},
                   "device-number block %s was replaced; joined the numbering found there, in which devices "
                   "numbered before may have other numbers",
                   segment->path.c_str());
  }
  std::unique_ptr<unsigned char[]> found;
  try {
    // A separate buffer keeps the copy intact until the check accepts the bytes, as the copy may
    // be needed to restore the file.
    found = std::make_unique_for_overwrite<unsigned char[]>(segment->size);
  } catch (const std::bad_alloc&) {
    recordMemoryFull(status);
    return {};
  }
  const bool whole = read(*segment, found.get(), status, rejoined ? nullptr : &there);
  if (status.isError()) return {};
  // A block joined again belongs to others: this copy need not be in it.
  const std::string why = whole ? check(found.get(), copySound && !rejoined ? copy : nullptr) : "cut short";
  if (why.empty()) {
    std::memcpy(copy, found.get(), segment->size);
    segment->believed = true;
    return {};
  }
  // The file is still the one held, so the believed copy wins. For example, a 4096-byte block
  // found with 100 bytes is "cut short" and is written back at 4096.
  if (copySound && !rejoined) {
    restore(*segment, status);
    if (!status.isError()) {
      zu::dsc::trace(kTraceLevel, {kSource, 316}, "device-number block %s: %s; restored from this process's copy",
                     segment->path.c_str(), why.c_str());
    }
    return {};
  }
  if (!whole) {
    recordMismatchedSize(segment->path, status);
    return {};
  }
  return why;
}

void SharedMemRegistry::store(void* data, uint32_t offset, uint32_t length, zuerr::Status& status) {
  if (status.isError()) return;
  std::lock_guard lock(section_);
  SharedMemSegment* segment = segmentAt(data);
  // Subtracting avoids the wraparound that offset + length could have in 32 bits. With size 100
  // and offset 90, a length of 20 exceeds the 10 left and nothing is written.
  if (segment == nullptr || offset > segment->size || length > segment->size - offset) return;
  const auto* bytes = static_cast<const unsigned char*>(data) + offset;
  size_t done = 0;
  while (done < length) {
    const ssize_t put = ::pwrite(segment->file.get(), bytes + done, length - done, static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      recordFileFault(kSource, 339, segment->path, put < 0 ? errno : EIO, status);
      return;
    }
    done += static_cast<size_t>(put);
  }
}

// Returns a copy made under the mutex, because a rejoin may change the segment's path.
std::string SharedMemRegistry::path(void* data) {
  std::lock_guard lock(section_);
  const SharedMemSegment* segment = segmentAt(data);
  return segment != nullptr ? segment->path : std::string();
}

// Takes no mutex: another thread of the parent may have held it at the fork, and nobody in the
// child would release it.
void SharedMemRegistry::holdAgainInChild() {
  for (const std::unique_ptr<SharedMemSegment>& segment : segments_) {
    filelock::tryLock(segment->file.get(), F_RDLCK, kHoldByte, 1);
  }
}

}  // namespace zuslid
