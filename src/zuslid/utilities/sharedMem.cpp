#include "zuslid/utilities/sharedMem.h"

#include "zuslid/utilities/SharedMemDirectory.h"
#include "zuslid/utilities/SharedMemRegistry.h"

namespace zuslid::sharedMem {

bool open(uint32_t size, const char* name, SharedMemHolder& holder, zuerr::Status& status) {
  if (status.isError()) return false;
  holder.data = nullptr;
  sharedMemPath("");  // makes the directory; its failure shows at the open
  SharedMemRegistry& registry = SharedMemRegistry::instance();
  if (registry.constructionStatus().isError()) {
    zuerr::copy(status, registry.constructionStatus());
    return false;
  }
  void* data = nullptr;
  bool created = registry.createOrOpen(name, size, &data, status);
  holder.data = status.isError() ? nullptr : data;
  holder.size = size;
  if (status.isError()) created = false;
  return created;
}

void close(SharedMemHolder& holder, zuerr::Status& /*status*/) {
  SharedMemRegistry::instance().release(holder.data);
}

}  // namespace zuslid::sharedMem
