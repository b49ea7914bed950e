// SPDX-License-Identifier: MIT
#include "zuslid/utilities/sharedMem.h"

#include "zuslid/utilities/SharedMemRegistry.h"

namespace zuslid::sharedMem {

bool open(uint32_t size, const char* name, SharedMemHolder& holder, zuerr::Status& status) {
  if (status.isError()) return false;
  holder.data = nullptr;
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

void load(const SharedMemHolder& holder, zuerr::Status& status) {
  SharedMemRegistry::instance().load(holder.data, status);
}

void store(const SharedMemHolder& holder, uint32_t offset, uint32_t length, zuerr::Status& status) {
  SharedMemRegistry::instance().store(holder.data, offset, length, status);
}

std::string loadChecked(const SharedMemHolder& holder, Check check, zuerr::Status& status) {
  return SharedMemRegistry::instance().loadChecked(holder.data, check, status);
}

std::string path(const SharedMemHolder& holder) { return SharedMemRegistry::instance().path(holder.data); }

}  // namespace zuslid::sharedMem
