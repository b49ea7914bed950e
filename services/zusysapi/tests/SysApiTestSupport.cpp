// SPDX-License-Identifier: MIT
#include "SysApiTestSupport.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace zusys::test {

namespace fs = std::filesystem;

// Supplies the service tests with a private directory tree, text conversion, search helpers and a
// notification handler that records what it receives. Creating the root sets ZU_RT_ROOT for the
// whole process, so it has to come before the framework, and two roots must not overlap in one
// process. The search helpers step through enumerators, take over the references they get and
// return plain vectors. The handler is called on the service's thread while a test waits on
// another, so its list and action share one mutex and its reference count is atomic.
TempRoot::TempRoot() {
  std::string pattern = (fs::temp_directory_path() / "zusysapi-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so afterwards the string holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  ::setenv("ZU_RT_ROOT", path_.c_str(), 1);
}

TempRoot::~TempRoot() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
  ::unsetenv("ZU_RT_ROOT");
}

fs::path TempRoot::devicesDir() const { return path_ / "system" / "zusysapi" / "devices"; }

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing before the check flushes the buffer, so a write that fails only at that point is
  // noticed too.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void TempRoot::writeDevice(const std::string& file, const std::string& text) const {
  writeFile(devicesDir() / file, text);
}

void TempRoot::removeDevice(const std::string& file) const { fs::remove(devicesDir() / file); }

void TempRoot::writeSwitches(const std::string& text) const {
  writeFile(path_ / "system" / "zusysapi" / "service.ini", text);
}

// Converts zero-terminated UTF-16; a null pointer gives an empty string.
std::string toUtf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; p != nullptr && *p != 0; ++p) {
    char32_t c = *p;
    // Joins a surrogate pair and steps over its second half: D834 DD1E gives 0x10000 + 0xD000 +
    // 0x11E = 0x1D11E, which the last branch writes as F0 9D 84 9E.
    if (c >= 0xD800 && c <= 0xDBFF) c = 0x10000 + ((c - 0xD800) << 10) + (*++p - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // For example, 0xE9 becomes C3 A9: the top bits go into the lead byte and the low six into
      // the next.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The copy is made before the buffer is freed, so the pointer must not be used afterwards. Null is
// accepted and gives an empty string.
std::string takeText(char16_t* text) {
  std::string out = toUtf8(text);
  std::free(text);
  return out;
}

// A test that expects a refusal passes that code and gets back whatever reference the call left,
// possibly an empty one.
ComRef<ImxSysFramework> instantiate(ZuSysResult expected) {
  ComRef<ImxSysFramework> framework;
  EXPECT_EQ(zusysInstantiateFramework3(1, 0, 2, u"samplex,zu-orvo", framework.put()), expected);
  return framework;
}

std::vector<ComRef<ImxSysResource>> findAll(ImxSysFramework& framework, const char16_t* scope,
                                            ImxSysFilter* filter) {
  std::vector<ComRef<ImxSysResource>> resources;
  ComRef<ImxSysEnumerator> found;
  EXPECT_EQ(framework.findResources(scope, 2, filter, found.put()), kZuSysOk);
  // After a failed search, already recorded above, there may be no enumerator to step through.
  if (!found) return resources;
  ImxSysUnknown* object = nullptr;
  uint32_t fetched = 0;
  while (found->next(1, &object, &fetched) == kZuSysOk) {
    EXPECT_EQ(fetched, 1u);
    // Takes over the reference that next handed out without adding another, so the vector's
    // entries are the ones to release it.
    resources.push_back(ComRef<ImxSysResource>::adopt(static_cast<ImxSysResource*>(object)));
  }
  // The call that ends the loop must also reset the count, which was 1 after the last object.
  EXPECT_EQ(fetched, 0u);
  return resources;
}

std::vector<std::string> foundNames(ImxSysFramework& framework, const char16_t* scope,
                                    ImxSysFilter* filter) {
  std::vector<std::string> names;
  for (const auto& resource : findAll(framework, scope, filter)) {
    char16_t* name = nullptr;
    EXPECT_EQ(resource->getStringProperty(kZuSysPropName, &name), kZuSysOk);
    // Adds an entry even if the name could not be read, so the list keeps one entry per resource.
    names.push_back(takeText(name));
  }
  return names;
}

std::vector<std::string> expertNames(ImxSysFramework& framework, const char16_t* filter) {
  std::vector<std::string> names;
  ComRef<ImxSysEnumerator> experts;
  EXPECT_EQ(framework.enumerateExperts(filter, experts.put()), kZuSysOk);
  ImxSysUnknown* object = nullptr;
  // Passes null for the fetched count, so the result code alone ends the loop.
  while (experts && experts->next(1, &object, nullptr) == kZuSysOk) {
    auto expert = ComRef<ImxSysExpert>::adopt(static_cast<ImxSysExpert*>(object));
    char16_t* name = nullptr;
    EXPECT_EQ(expert->getExpertName(&name), kZuSysOk);
    names.push_back(takeText(name));
  }
  return names;
}

// The extra text is appended as it is, so it must consist of whole lines.
std::string device(const std::string& expert, const std::string& name, const std::string& extra) {
  return "expert = " + expert + "\nname = " + name + "\nis_device = 1\n" + extra;
}

ZuSysResult RecordingHandler::QueryInterface(const ZuSysGuid& iid, void** out) {
  if (out == nullptr) return kZuSysNullPointer;
  if (iid == ImxSysUnknown::kIid || iid == ImxSysNotificationHandler::kIid) {
    *out = static_cast<ImxSysNotificationHandler*>(this);
    // The pointer handed out carries its own reference, which the caller has to release.
    AddRef();
    return kZuSysOk;
  }
  *out = nullptr;
  return kZuSysNoInterface;
}

uint32_t RecordingHandler::AddRef() { return ++count_; }

uint32_t RecordingHandler::Release() {
  // Works from the value the atomic decrement returned. Reading the member again could touch an
  // object that another thread's release has just deleted.
  const uint32_t left = --count_;
  if (left == 0) delete this;
  return left;
}

uint32_t RecordingHandler::references() const { return count_.load(); }

// Polls about once a millisecond, up to 5000 times, then returns the count as it stands. On a
// time-out the caller sees the differing number.
uint32_t RecordingHandler::settledReferences(uint32_t expected) const {
  for (int i = 0; i < 5000 && count_.load() != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return count_.load();
}

ZuSysResult RecordingHandler::onConfigurationChanged(uint32_t change, uint32_t sequence,
                                                     uint32_t reserved) {
  EXPECT_EQ(reserved, 0u);
  std::function<void()> action;
  {
    std::lock_guard lock(mutex_);
    // Copied under the lock but run outside it, so the action can call the handler's own locking
    // methods without a deadlock.
    action = onChange_;
  }
  if (action) action();
  {
    std::lock_guard lock(mutex_);
    // With two changes recorded, the next sequence number must be at least 3; gaps are accepted.
    EXPECT_GE(sequence, changes_.size() + 1) << "sequence numbers only grow";
    // Recorded after the action has run, so a test woken by this change knows that its action has
    // finished.
    changes_.push_back(change);
  }
  changed_.notify_all();
  return kZuSysOk;
}

// Returns a copy taken under the lock, which may hold more than count entries.
std::vector<uint32_t> RecordingHandler::waitForCount(size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return changes_.size() >= count; });
  return changes_;
}

void RecordingHandler::waitFor(uint32_t change, size_t since) {
  std::unique_lock lock(mutex_);
  // The size test comes first and keeps begin() + since inside the list. With since = 2 the search
  // starts at the third change.
  changed_.wait(lock, [&] {
    return changes_.size() > since &&
           std::find(changes_.begin() + since, changes_.end(), change) != changes_.end();
  });
}

// A notification already running keeps the copy it took; the new action applies from the next one.
void RecordingHandler::setOnChange(std::function<void()> action) {
  std::lock_guard lock(mutex_);
  onChange_ = std::move(action);
}

size_t RecordingHandler::received() const {
  std::lock_guard lock(mutex_);
  return changes_.size();
}

bool watcherThreadRuns() {
  std::error_code error;
  // Linux lists one directory per thread here. If the listing cannot be opened, the loop body does
  // not run and the answer is false.
  for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name == "zusysapi-watch") return true;
  }
  return false;
}

}  // namespace zusys::test
