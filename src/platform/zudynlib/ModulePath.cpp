// SPDX-License-Identifier: MIT
#include "platform/zudynlib/ModulePath.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <new>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/StandardPaths.h"

namespace zudynlib {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equalsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

std::string programFile() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// True when this code lives in the program rather than in a shared library.
bool ownModuleIsProgram(std::string* file) {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&ownModuleFile), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0 ||
      map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0') {
    if (file != nullptr) *file = programFile();
    return true;
  }
  if (file != nullptr) *file = map->l_name;
  return false;
}

bool isRegularFile(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

std::string bareModuleFile(std::string_view name) {
  if (endsWithNoCase(name, ".dll")) name.remove_suffix(4);
  if (endsWithNoCase(name, ".so") || name.find(".so.") != std::string_view::npos) {
    return std::string(name);
  }
  const std::string file = "lib" + std::string(name) + ".so";
  const std::string directory = ownModuleDirectory();
  for (const std::string& candidate :
       {directory + "/" + file, directory + "/" + kPrivateModuleDirectory + "/" + file}) {
    if (isRegularFile(candidate)) return candidate;
  }
  return file;
}

// The directories the loader searches on behalf of this module (its run
// path among them). A wrapped dlopen, as under the sanitizers, searches on
// behalf of the wrapper instead; this lets bare names still be found.
std::string findOnOwnSearchPath(const std::string& file) {
  void* self = ownModuleIsProgram(nullptr)
                   ? ::dlopen(nullptr, RTLD_LAZY)
                   : ::dlopen(ownModuleFile().c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (self == nullptr) return {};
  std::string found;
  Dl_serinfo size{};
  if (::dlinfo(self, RTLD_DI_SERINFOSIZE, &size) == 0 && size.dls_size >= sizeof(Dl_serinfo)) {
    std::vector<unsigned char> storage(size.dls_size);
    auto* info = reinterpret_cast<Dl_serinfo*>(storage.data());
    info->dls_size = size.dls_size;
    info->dls_cnt = size.dls_cnt;
    if (::dlinfo(self, RTLD_DI_SERINFO, info) == 0) {
      for (unsigned i = 0; i < info->dls_cnt && found.empty(); ++i) {
        const std::string candidate = std::string(info->dls_serpath[i].dls_name) + "/" + file;
        if (isRegularFile(candidate)) found = candidate;
      }
    }
  }
  ::dlclose(self);
  return found;
}

}  // namespace

std::string ownModuleFile() {
  // Found once: this code's module stays where it is while the code runs,
  // and every open asks for it (a look at each folder on its way).
  static const std::string found = [] {
    std::string file;
    ownModuleIsProgram(&file);
    char resolved[PATH_MAX];
    if (!file.empty() && ::realpath(file.c_str(), resolved) != nullptr) return std::string(resolved);
    return file;
  }();
  return found;
}

std::string ownModuleDirectory() {
  const std::string file = ownModuleFile();
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

std::string mappedModuleFile(const char* name) {
  const std::string_view text = name != nullptr ? name : "";
  if (equalsNoCase(text, kOwnModuleName)) {
    // The name the loader knows it by, which a load finds among those
    // loaded without opening the file (its real path would be).
    std::string loaded;
    return ownModuleIsProgram(&loaded) ? std::string() : loaded;
  }
  const bool hasSeparator = text.find_first_of("/\\") != std::string_view::npos;
  if (!hasSeparator) return bareModuleFile(text);
  if (endsWithNoCase(text, ".dll")) {
    return zusysq::nativePath(std::string(text.substr(0, text.size() - 4)) + ".so");
  }
  if (text.find('\\') != std::string_view::npos) return zusysq::nativePath(text);
  return std::string(text);
}

void* openModule(const char* name, std::string* errorText) {
  if (name == nullptr || *name == '\0') {
    errno = EINVAL;
    if (errorText != nullptr) *errorText = "empty module name";
    return nullptr;
  }
  const std::string file = mappedModuleFile(name);
  // The loader would open a FIFO and wait on it for ever. This code's own
  // module is loaded already: the loader only counts one load more.
  struct stat info {};
  if (!equalsNoCase(name, kOwnModuleName) && file.find('/') != std::string::npos && ::stat(file.c_str(), &info) == 0 &&
      !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    if (errorText != nullptr) *errorText = file + ": not a regular file";
    return nullptr;
  }
  errno = 0;
  // The program itself: the loader's handle of the global scope.
  void* module = ::dlopen(file.empty() ? nullptr : file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module != nullptr) return module;
  const int error = errno;
  // A library that could not be loaded for want of memory is not missing.
  if (error == ENOMEM) throw std::bad_alloc();
  const char* text = ::dlerror();
  if (errorText != nullptr) *errorText = text != nullptr ? text : "";
  if (file.empty() || file.find('/') != std::string::npos) return nullptr;
  const std::string found = findOnOwnSearchPath(file);
  if (!found.empty()) {
    errno = 0;
    module = ::dlopen(found.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) return module;
    if (errno == ENOMEM) throw std::bad_alloc();
    text = ::dlerror();
    if (errorText != nullptr) *errorText = text != nullptr ? text : "";
    return nullptr;
  }
  errno = error;
  return nullptr;
}

}  // namespace zudynlib
