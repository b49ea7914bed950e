#pragma once
// The process's named blocks. Each block is a shared file mapping of
// C:\ZU-RT\Shared Memory\slid\<name>; the registry maps it once per process
// and counts the opens. A block nobody holds any more starts again as zeros,
// as a named mapping would.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/BasicString.h"
#include "zuerr/Status.h"

namespace zuslid {

struct SharedMemSegment {
  zuhtl::BasicString name;
  void* data = nullptr;
  uint32_t size = 0;
  uint32_t references = 0;
  int file = -1;  // holds a shared lock while the segment lives
};

class SharedMemRegistry {
 public:
  SharedMemRegistry();
  SharedMemRegistry(const SharedMemRegistry&) = delete;
  SharedMemRegistry& operator=(const SharedMemRegistry&) = delete;
  // Frees the records; blocks still referenced stay mapped until the
  // process ends, as their holders may still read them.
  ~SharedMemRegistry();

  static SharedMemRegistry& instance();

  // True when the block was made (all zeros); *data is null on failure.
  bool createOrOpen(const char* name, uint32_t size, void** data, zuerr::Status& status);
  void release(void* data);

  const zuerr::Status& constructionStatus() const { return status_; }

 private:
  SharedMemSegment* find(const char* name);
  SharedMemSegment* map(const char* name, uint32_t size, bool& created, zuerr::Status& status);

  zuerr::Status status_;
  std::mutex section_;
  std::vector<SharedMemSegment*> segments_;
};

}  // namespace zuslid
