// SPDX-License-Identifier: MIT
// Shared pieces of the service's tests: a temporary root, counted
// references, a recording notification handler, text helpers.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "ComRef.h"
#include "zusysapi.h"

namespace zusys::test {

// A fresh root per test, with ZU_RT_ROOT pointing at it.
class TempRoot {
public:
  TempRoot();
  ~TempRoot();
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path devicesDir() const;
  // Writes <devices>/<file> at once (created, written, closed).
  void writeDevice(const std::string& file, const std::string& text) const;
  void removeDevice(const std::string& file) const;
  void writeSwitches(const std::string& text) const;

private:
  std::filesystem::path path_;
};

void writeFile(const std::filesystem::path& path, const std::string& text);

std::string toUtf8(const char16_t* text);
// Takes over and frees a text handed out by the service.
std::string takeText(char16_t* text);

ComRef<ImxSysFramework> instantiate(ZuSysResult expected = kZuSysOk);

// Every resource of the search, in order.
std::vector<ComRef<ImxSysResource>> findAll(ImxSysFramework& framework,
                                            const char16_t* scope = u"//localhost/",
                                            ImxSysFilter* filter = nullptr);
// The name property (0x101D000) of each resource of the search.
std::vector<std::string> foundNames(ImxSysFramework& framework,
                                    const char16_t* scope = u"//localhost/",
                                    ImxSysFilter* filter = nullptr);
std::vector<std::string> expertNames(ImxSysFramework& framework, const char16_t* filter = u"");

// "expert = <expert>", "name = <name>", "is_device = 1" and the extra lines.
std::string device(const std::string& expert, const std::string& name,
                   const std::string& extra = "");

// Records every notification; waits have no time limit (the test's own
// time-out catches a notification that never comes).
// Threads: every call may run at once on any threads, the service's too.
class RecordingHandler final : public ImxSysNotificationHandler {
public:
  static ComRef<RecordingHandler> make() { return ComRef<RecordingHandler>::adopt(new RecordingHandler); }

  ZuSysResult QueryInterface(const ZuSysGuid& iid, void** out) override;
  uint32_t AddRef() override;
  uint32_t Release() override;
  ZuSysResult onConfigurationChanged(uint32_t change, uint32_t sequence, uint32_t reserved) override;

  // The change kinds received so far, once there are at least count.
  std::vector<uint32_t> waitForCount(size_t count);
  // Waits until a notification of this kind has come, among those after
  // the first since.
  void waitFor(uint32_t change, size_t since = 0);
  size_t received() const;
  uint32_t references() const;
  // The count once a call in flight on the watcher thread has let go of
  // its reference (waits at most a few seconds for that).
  uint32_t settledReferences(uint32_t expected) const;

  // Runs inside onConfigurationChanged, on the service's thread.
  void setOnChange(std::function<void()> action);

private:
  RecordingHandler() = default;
  virtual ~RecordingHandler() = default;

  std::atomic<uint32_t> count_{1};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint32_t> changes_;
  std::function<void()> onChange_;
};

// Whether a thread named "zusysapi-watch" runs in this process.
bool watcherThreadRuns();

}  // namespace zusys::test
