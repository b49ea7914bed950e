// SPDX-License-Identifier: MIT
// A translator-manager plugin for the tests: every entry point writes a line
// to "plugin.log" under the root, so a test sees what was called and when.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zuxlator/Xlator.h"

namespace {

using zuxlator::DescAllocator;
using zuxlator::Xlator;

// Standard layout, so the head's address is the translator's.
struct PluginXlator {
  Xlator head;
  // Holds at most 63 characters and the terminator; a longer name is cut when the translator is
  // made.
  char name[64];
};

// Appends and closes the file for each line, so a test can read the log between two calls. Without
// ZU_RT_ROOT nothing is logged.
void logEvent(const std::string& line) {
  const char* root = std::getenv("ZU_RT_ROOT");
  if (root == nullptr) return;
  std::FILE* log = std::fopen((std::string(root) + "/plugin.log").c_str(), "a");
  if (log == nullptr) return;
  std::fprintf(log, "%s\n", line.c_str());
  std::fclose(log);
}

// Keeps the first failure: a negative code already in the status is not overwritten.
void setError(zuerr::Status* status, int32_t code) {
  if (status->code >= 0) status->code = code;
}

// Valid only for translators made by zuxlatormgr_createXlator, since it reads beyond the head.
std::string nameOf(Xlator* xlator) { return reinterpret_cast<PluginXlator*>(xlator)->name; }

// The block comes from the caller's allocator and includes the terminating zero; a null block is
// passed on as the answer.
char* copyOut(const std::string& text, DescAllocator alloc, void* allocCtx, zuerr::Status* status) {
  auto* block = static_cast<char*>(alloc(nullptr, static_cast<uint32_t>(text.size() + 1), allocCtx, status));
  if (block != nullptr) std::memcpy(block, text.c_str(), text.size() + 1);
  return block;
}

// Must never run: the session destroys plugin translators through the plugin.
void ownDestroy(Xlator* xlator) { logEvent("own destroy " + nameOf(xlator)); }

char* staticDesc(Xlator* xlator, int32_t code, uint32_t /*langAde*/, DescAllocator alloc, void* allocCtx,
                 zuerr::Status* status) {
  return copyOut(nameOf(xlator) + " describes " + std::to_string(code), alloc, allocCtx, status);
}

// Repeats the requested format as a debug item, so a test can see which one reached the plugin.
char* dynamicDesc(Xlator* xlator, const char* /*contextJson*/, uint32_t /*langAde*/, const char* format,
                  DescAllocator alloc, void* allocCtx, zuerr::Status* status) {
  return copyOut("{\"dynamic\":[{\"type\":\"usage\",\"key\":\"Plugin\",\"value\":\"" + nameOf(xlator) +
                     "\"}],\"debug\":[{\"type\":\"usage\",\"key\":\"Format\",\"value\":\"" + format + "\"}]}",
                 alloc, allocCtx, status);
}

}  // namespace

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// from a build that hides symbols.
#define ZU_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

ZU_PLUGIN_EXPORT void* zuxlatormgr_createSession(zuerr::Status* status) {
  logEvent("createSession");
  // Being set is enough, whatever the value. The check comes before the allocation, so a failed
  // session leaves nothing to destroy.
  if (std::getenv("ZU_FIXTURE_PLUGIN_FAIL_SESSION") != nullptr) {
    setError(status, -4242);
    return nullptr;
  }
  // Only the address matters, as a handle that is not null.
  return new int(0);
}

ZU_PLUGIN_EXPORT void zuxlatormgr_destroySession(void* session) {
  logEvent("destroySession");
  delete static_cast<int*>(session);
}

ZU_PLUGIN_EXPORT Xlator* zuxlatormgr_createXlator(void* /*session*/, const char* name, zuerr::Status* status,
                                                  int reserved) {
  // Logged before the checks, so refused names show up too.
  logEvent("createXlator " + std::string(name) + " " + std::to_string(reserved));
  if (std::strcmp(name, "plugin_fails") == 0) {
    setError(status, -4343);
    return nullptr;
  }
  // Null without an error code, unlike the case above: the caller has to cope with a missing
  // translator and an untouched status.
  if (std::strcmp(name, "plugin_null") == 0) return nullptr;
  auto* xlator = new PluginXlator{{zuxlator::kXlatorHeadSize, &ownDestroy, &staticDesc, &dynamicDesc}, {}};
  std::snprintf(xlator->name, sizeof xlator->name, "%s", name);
  return &xlator->head;
}

ZU_PLUGIN_EXPORT void zuxlatormgr_destroyXlator(void* /*session*/, Xlator* xlator) {
  // The name lives in the translator, so it has to be logged before the delete.
  logEvent("destroyXlator " + nameOf(xlator));
  delete reinterpret_cast<PluginXlator*>(xlator);
}
