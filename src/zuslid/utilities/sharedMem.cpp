// SPDX-License-Identifier: MIT
#include "zuslid/utilities/sharedMem.h"

#include "zuslid/utilities/SharedMemRegistry.h"

namespace zuslid::sharedMem {

// Forwards each operation on a holder to the registry that the holder was opened in. open records
// that registry in the holder and the later calls find it there, so a block is stored and released
// through the registry that made it. While the holder's registry is null, those calls do nothing
// or return an empty string, and leave status alone.
bool open(uint32_t size, const char* name, SharedMemHolder& holder, zuerr::Status& status) {
  return open(SharedMemRegistry::instance(), size, name, holder, status);
}

bool open(SharedMemRegistry& registry, uint32_t size, const char* name, SharedMemHolder& holder,
          zuerr::Status& status) {
  // An earlier error leaves the holder as it was, including any block it already names.
  if (status.isError()) return false;
  holder.data = nullptr;
  // Set ahead of the failure paths below, so after a failed open the later calls still reach the
  // registry, with null data.
  holder.registry = &registry;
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
  if (holder.registry != nullptr) holder.registry->release(holder.data);
}

void load(const SharedMemHolder& holder, zuerr::Status& status) {
  if (holder.registry != nullptr) holder.registry->load(holder.data, status);
}

void store(const SharedMemHolder& holder, uint32_t offset, uint32_t length, zuerr::Status& status) {
  if (holder.registry != nullptr) holder.registry->store(holder.data, offset, length, status);
}

std::string loadChecked(const SharedMemHolder& holder, Check check, zuerr::Status& status) {
  return holder.registry != nullptr ? holder.registry->loadChecked(holder.data, check, status) : std::string();
}

std::string path(const SharedMemHolder& holder) {
  return holder.registry != nullptr ? holder.registry->path(holder.data) : std::string();
}

}  // namespace zuslid::sharedMem
