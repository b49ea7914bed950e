// SPDX-License-Identifier: MIT
#pragma once
// A translator session: finds translators by name (its cache, the local
// registrations, then the translator-manager plugin), keeps them for one
// translation request and destroys them with itself.
#include <cstdint>
#include <vector>

#include "platform/BasicString.h"
#include "zuerr/Status.h"
#include "zuxlator/Xlator.h"

namespace zuxlator {

class Session;

class DestroyXlator {
 public:
  virtual ~DestroyXlator() = default;
  virtual void destroy(Xlator* xlator) = 0;
};

class DestroyLocalXlator : public DestroyXlator {
 public:
  void destroy(Xlator* xlator) override;
};

class DestroyExportedXlator : public DestroyXlator {
 public:
  explicit DestroyExportedXlator(Session* session) : session_(session) {}
  void destroy(Xlator* xlator) override;

 private:
  Session* session_;
};

// The plugin's entry points.
using PluginCreateSessionFn = void* (*)(zuerr::Status* status);
using PluginDestroySessionFn = void (*)(void* pluginSession);
using PluginCreateXlatorFn = Xlator* (*)(void* pluginSession, const char* name, zuerr::Status* status,
                                         int reserved);
using PluginDestroyXlatorFn = void (*)(void* pluginSession, Xlator* xlator);

inline constexpr const char* kPluginPath = "c:\\zu-rt\\system\\zuxlator.dll";

class Session {
 public:
  // Null with the failure in status.
  static Session* create(zuerr::Status* status);
  // Cached translators oldest first, then the plugin. Null is ignored.
  static void destroy(Session* session);

  // The session keeps ownership of the result.
  Xlator* getXlator(const char* name, zuerr::Status* status);
  char* getStaticDesc(int32_t code, const char* xlatorName, uint32_t langAde, DescAllocator alloc,
                      void* allocCtx, zuerr::Status* status);
  // The translator is the one the context names under "translator".
  char* getDynamicDesc(const char* contextJson, uint32_t langAde, const char* format, DescAllocator alloc,
                       void* allocCtx, zuerr::Status* status);

  bool pluginLoaded() const { return library_ != nullptr; }

 private:
  friend class DestroyExportedXlator;

  struct CacheEntry {
    zuhtl::BasicString name;
    Xlator* xlator;
    DestroyXlator* destroyer;
  };

  Session() : destroyExported_(this) {}
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Xlator* cached(const char* name) const;
  bool remember(const char* name, Xlator* xlator, DestroyXlator* destroyer, zuerr::Status* status);
  void loadPlugin(zuerr::Status* status);
  void unloadPlugin();

  void* library_ = nullptr;
  zuerr::Status pluginStatus_;
  PluginCreateSessionFn createSession_ = nullptr;
  PluginDestroySessionFn destroySession_ = nullptr;
  PluginCreateXlatorFn createXlator_ = nullptr;
  PluginDestroyXlatorFn destroyXlator_ = nullptr;
  void* pluginSession_ = nullptr;
  DestroyLocalXlator destroyLocal_;
  DestroyExportedXlator destroyExported_;
  std::vector<CacheEntry> cache_;
};

// realloc and free of the C runtime; ignores ctx.
void* standardAllocator(void* ptr, uint32_t size, void* ctx, zuerr::Status* status);
// Frees a description obtained through the standard allocator.
void freeDescription(char* description);

}  // namespace zuxlator
