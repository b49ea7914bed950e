#include "zuslid/utilities/SharedMemRegistry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "zuerr/Codes.h"
#include "zuerr/Failure.h"
#include "zuslid/utilities/SharedMemDirectory.h"

namespace zuslid {

namespace {

constexpr const char* kSource = "zuslid\\utilities\\sharedMem";

// Built at library load, destroyed at unload.
SharedMemRegistry registry;

int flockRetrying(int file, int operation) {
  int result;
  do {
    result = ::flock(file, operation);
  } while (result != 0 && errno == EINTR);
  return result;
}

void recordFileFailure(int line, const std::string& path, int error, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kResourceNotFound, "zuapalerr_resourceNotFound", {kSource, line})
      .elaboration("kSidlInvalidFileHandle")
      .usage("kUsageTypeFilePath", path)
      .signedUsage("kSidlUsageTypeErrno", error)
      .recordInto(status);
}

void recordOsFault(int line, const std::string& path, int error, zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, line})
      .usage("kUsageTypeFilePath", path)
      .signedUsage("kSidlUsageTypeErrno", error)
      .recordInto(status);
}

void recordMismatchedSize(zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kOsFault, "zuapalerr_osFault", {kSource, 68})
      .comment("Mismatched size")
      .recordInto(status);
}

void recordMemoryFull(zuerr::Status& status) {
  zuerr::Failure(zuerr::codes::kMemoryFull, "zuapalerr_memoryFull", {"zuhtl/err/Allocator", 32},
                 nullptr)
      .recordInto(status);
}

// Exclusive use of the directory while a block is made or joined, so that
// no other process resets a block in between.
class DirectoryLock {
 public:
  DirectoryLock(const std::string& directory, zuerr::Status& status) {
    file_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (file_ < 0 || flockRetrying(file_, LOCK_EX) != 0) {
      recordFileFailure(__LINE__, directory, errno, status);
    }
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock() {
    if (file_ >= 0) ::close(file_);
  }

 private:
  int file_ = -1;
};

}  // namespace

SharedMemRegistry::SharedMemRegistry() = default;

SharedMemRegistry::~SharedMemRegistry() {
  for (SharedMemSegment* segment : segments_) delete segment;
}

SharedMemRegistry& SharedMemRegistry::instance() { return registry; }

SharedMemSegment* SharedMemRegistry::find(const char* name) {
  const std::string_view wanted(name);
  for (SharedMemSegment* segment : segments_) {
    if (segment->name.view() == wanted) return segment;
  }
  return nullptr;
}

SharedMemSegment* SharedMemRegistry::map(const char* name, uint32_t size, bool& created,
                                         zuerr::Status& status) {
  const std::string path = sharedMemPath(name);
  const DirectoryLock directory(path.substr(0, path.find_last_of('/')), status);
  if (status.isError()) return nullptr;
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (file < 0) {
    recordFileFailure(__LINE__, path, errno, status);
    return nullptr;
  }
  // Nobody holds the block: whatever the file holds is stale.
  created = ::flock(file, LOCK_EX | LOCK_NB) == 0;
  if (created) {
    if (::ftruncate(file, 0) != 0 || ::ftruncate(file, size) != 0 ||
        flockRetrying(file, LOCK_SH) != 0) {
      recordOsFault(__LINE__, path, errno, status);
    }
  } else if (flockRetrying(file, LOCK_SH) != 0) {
    recordOsFault(__LINE__, path, errno, status);
  } else {
    struct stat info {};
    if (::fstat(file, &info) != 0) {
      recordOsFault(__LINE__, path, errno, status);
    } else if (static_cast<uint64_t>(info.st_size) != size) {
      recordMismatchedSize(status);
    }
  }
  void* data = MAP_FAILED;
  if (!status.isError()) {
    data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (data == MAP_FAILED) recordOsFault(__LINE__, path, errno, status);
  }
  SharedMemSegment* segment = nullptr;
  if (!status.isError()) {
    segment = new (std::nothrow) SharedMemSegment;
    if (segment == nullptr) recordMemoryFull(status);
  }
  if (segment != nullptr) segment->name.assign(name, status);
  if (status.isError()) {
    delete segment;
    if (data != MAP_FAILED) ::munmap(data, size);
    ::close(file);
    return nullptr;
  }
  segment->data = data;
  segment->size = size;
  segment->references = 1;
  segment->file = file;
  return segment;
}

bool SharedMemRegistry::createOrOpen(const char* name, uint32_t size, void** data,
                                     zuerr::Status& status) {
  std::lock_guard lock(section_);
  *data = nullptr;
  if (SharedMemSegment* existing = find(name)) {
    if (existing->size != size) {
      recordMismatchedSize(status);
      return false;
    }
    ++existing->references;
    *data = existing->data;
    return false;
  }
  bool created = false;
  SharedMemSegment* segment = map(name, size, created, status);
  if (segment == nullptr) return false;
  try {
    segments_.push_back(segment);
  } catch (const std::bad_alloc&) {
    ::munmap(segment->data, size);
    ::close(segment->file);
    delete segment;
    recordMemoryFull(status);
    return false;
  }
  *data = segment->data;
  return created;
}

void SharedMemRegistry::release(void* data) {
  std::lock_guard lock(section_);
  const auto at = std::find_if(segments_.begin(), segments_.end(),
                               [data](const SharedMemSegment* s) { return s->data == data; });
  if (at == segments_.end()) return;
  SharedMemSegment* segment = *at;
  if (--segment->references > 0) return;
  ::munmap(segment->data, segment->size);
  ::close(segment->file);
  segments_.erase(at);
  delete segment;
}

}  // namespace zuslid
