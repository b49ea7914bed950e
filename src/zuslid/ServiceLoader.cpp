// SPDX-License-Identifier: MIT
#include "zuslid/ServiceLoader.h"

#include "platform/zuapal/tLibrary.h"
#include "platform/zudynlib/ModulePath.h"

namespace zuslid {

ServiceLoader::ServiceLoader(const ServiceTable& table) : ServiceLoader(table, table.moduleName) {}

ServiceLoader::ServiceLoader(const ServiceTable& table, std::string moduleName)
    : table_(table), moduleName_(std::move(moduleName)) {}

ServiceLoader::Attempt ServiceLoader::bind() {
  std::lock_guard guard(mutex_);
  // A bound library and one lacking entry points are both final; only an unloadable one is tried
  // again, and only if its table asks for that.
  const bool settled =
      kept_ != nullptr && (kept_->state != ServiceBinding::State::kNotLoadable || !table_.lookAgainWhenUnloadable);
  if (settled) return {kept_, false};
  // The mutex is held through the load, so threads that call meanwhile wait and then share this
  // outcome with fresh false, unless it is to be retried.
  kept_ = attempt();
  return {kept_, true};
}

void ServiceLoader::pointAt(std::string moduleName) {
  std::lock_guard guard(mutex_);
  moduleName_ = std::move(moduleName);
  // Callers still holding the earlier binding keep it alive through their own shared_ptr.
  kept_.reset();
}

std::shared_ptr<const ServiceBinding> ServiceLoader::attempt() const {
  auto binding = std::make_shared<ServiceBinding>();
  zuapal::tLibrary library;
  library.load(moduleName_.c_str(), binding->failure);
  if (binding->failure.isError()) {
    binding->file = library.triedFile();
    binding->reason = library.loaderMessage();
    // The state is still its initial kNotLoadable, and entries stays empty.
    return binding;
  }
  binding->file = zudynlib::mappedModuleFile(moduleName_.c_str());
  const auto lookUp = [&](const char* name, bool required) {
    zuapal::tStatus lookup;
    void* entry = library.getSymbol(name, lookup);
    if (entry == nullptr && required) {
      // Later lookups add to missing but leave the first failure in place.
      if (!binding->failure.isError()) binding->failure = lookup;
      binding->missing.emplace_back(name);
    }
    // Nulls are stored too, so positions follow the table: after nine required names, the first
    // optional one is at index 9.
    binding->entries.push_back(entry);
  };
  for (const char* name : table_.required) lookUp(name, true);
  for (const char* name : table_.optional) lookUp(name, false);
  if (binding->missing.empty()) {
    binding->state = ServiceBinding::State::kBound;
    return binding;
  }
  binding->state = ServiceBinding::State::kEntryMissing;
  binding->reason = binding->missing.size() == 1 ? "the library has no entry point " : "the library has no entry points ";
  for (size_t i = 0; i < binding->missing.size(); ++i) binding->reason += (i == 0 ? "" : ", ") + binding->missing[i];
  // Entries that were found are cleared as well, so a partly matching library offers nothing to
  // call, while the positions remain.
  binding->entries.assign(binding->entries.size(), nullptr);
  return binding;
}

}  // namespace zuslid
