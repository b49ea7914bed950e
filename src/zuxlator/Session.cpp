// SPDX-License-Identifier: MIT
#include "zuxlator/Session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/zudynlib/zudynlib.h"
#include "zuerr/Codes.h"
#include "zuxlator/JsonScanner.h"
#include "zuxlator/TranslationInputs.h"
#include "zuxlator/XlatorFailure.h"

namespace zuxlator {

namespace {

// Finds a translator by name and asks it for a description. getXlator tries the session's cache,
// then the local registrations, then the plugin, which is loaded at the first name that neither
// knows; both description calls go through it. Each cached translator is paired with the destroyer
// that fits its source. The destructor runs those destroyers before it unloads the plugin, because
// exported translators are destroyed by plugin code.
constexpr const char* kSessionFile = "zuxlator\\zuxlator";

void memoryFull(zuerr::Status* status, int line, const char* debug) {
  XlatorFailure(zuerr::codes::kMemoryFull, kMemoryFullConstant, kSessionFile, line)
      .text("debug", debug)
      .recordInto(*status);
}

void notSupported(zuerr::Status* status, int line, const char* debug, const char* name) {
  XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, kSessionFile, line)
      .text("debug", debug)
      .text("xlatorName", name)
      .recordInto(*status);
}

// A create function that hands out nothing and reports nothing must not
// leave a null translator in the cache.
void noTranslator(zuerr::Status* status, const char* name) {
  XlatorFailure(zuerr::codes::kMemoryFull, kMemoryFullConstant, kSessionFile, 470)
      .text("debug", "xlator create returned no xlator")
      .text("xlatorName", name)
      .recordInto(*status);
}

// Fn is deduced from the slot, so the type declared for the member must match the exported
// function; the cast checks nothing.
template <typename Fn>
void resolve(void* library, const char* symbol, Fn& slot, zuerr::Status* status) {
  slot = reinterpret_cast<Fn>(zudynlib_symbol(library, symbol, *status));
}

}  // namespace

void DestroyLocalXlator::destroy(Xlator* xlator) {
  if (xlator->destroy != nullptr) xlator->destroy(xlator);
}

// The entry point is read from the session at the time of the call, as it is not yet known when
// this destroyer is built. Once the plugin is unloaded it is null and nothing happens.
void DestroyExportedXlator::destroy(Xlator* xlator) {
  if (session_->destroyXlator_ != nullptr) session_->destroyXlator_(session_->pluginSession_, xlator);
}

Session* Session::create(zuerr::Status* status) {
  if (status->isError()) return nullptr;
  Session* session = new (std::nothrow) Session();
  if (session == nullptr) {
    memoryFull(status, 442, "failed to allocate Session memory");
    return nullptr;
  }
  return session;
}

void Session::destroy(Session* session) { delete session; }

Session::~Session() {
  // Must come before unloadPlugin, which clears destroyXlator_: exported translators would then be
  // skipped without a word.
  for (CacheEntry& entry : cache_) entry.destroyer->destroy(entry.xlator);
  cache_.clear();
  unloadPlugin();
}

Xlator* Session::cached(const char* name) const {
  for (const CacheEntry& entry : cache_) {
    if (std::strcmp(entry.name.c_str(), name) == 0) return entry.xlator;
  }
  return nullptr;
}

// On false the translator is not in the cache and still belongs to the caller, which has to
// destroy it.
bool Session::remember(const char* name, Xlator* xlator, DestroyXlator* destroyer, zuerr::Status* status) {
  try {
    if (cache_.size() == cache_.capacity()) {
      // Where reserve allocates just what is asked, the capacity goes 4, 8, 12, 18: from 4, half
      // as much again would be 6, so the minimum of 8 wins; from 8 it is 8 + 4.
      cache_.reserve(std::max<size_t>(cache_.empty() ? 4 : 8, cache_.capacity() + cache_.capacity() / 2));
    }
    // The cache needs its own copy of the name: getDynamicDesc passes one from a local string that
    // is gone when it returns.
    zuhtl::BasicString copy(name, *status);
    if (status->isError()) return false;
    cache_.push_back({std::move(copy), xlator, destroyer});
    return true;
  } catch (const std::bad_alloc&) {
    memoryFull(status, 160, "failed to grow the xlator cache");
    return false;
  }
}

Xlator* Session::getXlator(const char* name, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  if (name == nullptr) name = "";
  if (Xlator* xlator = cached(name)) return xlator;

  for (LocalXlatorRegistration* entry = firstLocalXlatorRegistration(); entry != nullptr; entry = entry->next) {
    // The first entry with the name decides. A later entry of the same name is not reached, and a
    // failing create ends the lookup instead of falling through to the plugin.
    if (std::strcmp(entry->name, name) != 0) continue;
    Xlator* xlator = entry->create(entry->name, entry->registrationInfo, status);
    if (status->isError()) return nullptr;
    if (xlator == nullptr) {
      noTranslator(status, name);
      return nullptr;
    }
    if (!remember(entry->name, xlator, &destroyLocal_, status)) {
      destroyLocal_.destroy(xlator);
      return nullptr;
    }
    return xlator;
  }

  if (library_ == nullptr) loadPlugin(status);
  if (status->isError()) return nullptr;
  Xlator* xlator = createXlator_(pluginSession_, name, status, 0);
  if (status->isError()) return nullptr;
  if (xlator == nullptr) {
    noTranslator(status, name);
    return nullptr;
  }
  if (!remember(name, xlator, &destroyExported_, status)) {
    destroyExported_.destroy(xlator);
    return nullptr;
  }
  return xlator;
}

void Session::loadPlugin(zuerr::Status* status) {
  // What translators of other components read is theirs to know.
  TranslationInputs::noteOpaque();
  // An earlier failed load is remembered for the life of the session, so later lookups report the
  // same failure without trying the library again.
  if (pluginStatus_.isError()) {
    zuerr::copy(*status, pluginStatus_);
    return;
  }
  library_ = zudynlib_load(kPluginPath, *status);
  resolve(library_, "zuxlatormgr_createSession", createSession_, status);
  resolve(library_, "zuxlatormgr_destroySession", destroySession_, status);
  resolve(library_, "zuxlatormgr_createXlator", createXlator_, status);
  resolve(library_, "zuxlatormgr_destroyXlator", destroyXlator_, status);
  if (!status->isError()) pluginSession_ = createSession_(status);
  if (!status->isError()) return;
  // Leaves library_ null, so the next lookup comes back here and stops at the remembered failure.
  unloadPlugin();
  zuerr::copy(pluginStatus_, *status);
}

void Session::unloadPlugin() {
  if (library_ == nullptr) return;
  // The plugin's session has to end while the library is still loaded; the pointers cleared below
  // lead into that library.
  if (destroySession_ != nullptr && pluginSession_ != nullptr) destroySession_(pluginSession_);
  createSession_ = nullptr;
  destroySession_ = nullptr;
  createXlator_ = nullptr;
  destroyXlator_ = nullptr;
  pluginSession_ = nullptr;
  zudynlib_unload(library_);
  library_ = nullptr;
}

char* Session::getStaticDesc(int32_t code, const char* xlatorName, uint32_t langAde, DescAllocator alloc,
                             void* allocCtx, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  if (xlatorName == nullptr) xlatorName = "";
  Xlator* xlator = getXlator(xlatorName, status);
  if (status->isError()) return nullptr;
  if (xlator->getStaticDesc == nullptr) {
    notSupported(status, 508, "xlator doesn't support getStaticDesc", xlatorName);
    return nullptr;
  }
  return xlator->getStaticDesc(xlator, code, langAde, alloc, allocCtx, status);
}

char* Session::getDynamicDesc(const char* contextJson, uint32_t langAde, const char* format,
                              DescAllocator alloc, void* allocCtx, zuerr::Status* status) {
  if (status->isError()) return nullptr;
  size_t length = 0;
  // A missing member and one that is not a string both come out as null here. The text is raw, so
  // an escape in the name is compared undecoded.
  const char* raw = json::getString(json::findMember(contextJson, "translator"), nullptr, &length, nullptr);
  if (raw == nullptr || length == 0) {
    XlatorFailure(zuerr::codes::kResourceNotFound, kResourceNotFoundConstant, kSessionFile, 533)
        .text("debug", "could not find translator key in json")
        .text("json", contextJson != nullptr ? contextJson : "")
        .recordInto(*status);
    return nullptr;
  }
  // raw points into the JSON and is not terminated after the name, hence the copy by length. If
  // the copy fails, getXlator sees the error in status and returns null.
  zuhtl::BasicString name(std::string_view(raw, length), *status);
  Xlator* xlator = getXlator(name.c_str(), status);
  if (status->isError()) return nullptr;
  if (xlator->getDynamicDesc == nullptr) {
    notSupported(status, 556, "xlator doesn't support getDynamicDesc", name.c_str());
    return nullptr;
  }
  return xlator->getDynamicDesc(xlator, contextJson, langAde, format, alloc, allocCtx, status);
}

void* standardAllocator(void* ptr, uint32_t size, void* /*ctx*/, zuerr::Status* status) {
  // Freeing never depends on the status, so a failed request leaks nothing.
  if (size == 0) {
    std::free(ptr);
    return nullptr;
  }
  if (status != nullptr && status->isError()) return nullptr;
  // A null ptr makes this a plain allocation. When it fails, the old block is untouched and still
  // the caller's.
  void* block = std::realloc(ptr, size);
  if (block == nullptr && status != nullptr) memoryFull(status, 161, "realloc failed");
  return block;
}

// Size 0 takes the freeing branch before status is looked at, so passing null for it is fine; a
// null description is a no-op.
void freeDescription(char* description) { standardAllocator(description, 0, nullptr, nullptr); }

}  // namespace zuxlator
